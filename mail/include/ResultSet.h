#pragma once

#include <string>
#include <vector>

// Rows read by myOperationDB: every value of every row, row after row and
// column after column (SQL NULL as ""), and in step with them the column
// name of each value. R rows of C columns give R x C entries in each list.
struct ResultSet {
    std::vector<std::string> values;
    std::vector<std::string> columns;

    void clear()
    {
        values.clear();
        columns.clear();
    }
};
