#pragma once

#include "database/RowView.h"

#include <string>
#include <string_view>
#include <vector>

namespace zemto::business {

// Appends `text` as a JSON string exactly as the compact writer of
// JsonValueToString writes it: quotation mark, backslash and the control
// characters escaped (\b \f \n \r \t, the others as \u00XX with lowercase
// hexadecimal), every other byte, UTF-8 or not, unchanged.
void appendJsonString(std::string& out, std::string_view text);

// Writes result rows straight into JSON text, byte for byte what building
// them with constructJsonArrayValue and writing the value with
// JsonValueToString gives, without the value tree: members in byte order of
// the column names (the first of a repeated name), every value a string,
// NULL columns left out, and a row whose columns are all NULL as null.
class JsonRowWriter {
public:
    // Appends the row as one object (or null).
    void appendObject(const zemto::DB::RowView& row, std::string& out);

    // Appends the row as the next element of an array.
    void appendElement(const zemto::DB::RowView& row, std::string& out);
    // Closes the array: "]", or null when no element was appended (an array
    // without rows is never made).
    void finishArray(std::string& out) const;

private:
    // Column indices in byte order of their names; fixed by the first row,
    // as every row of a statement has the same columns.
    std::vector<int> order_;
    bool ordered_ = false;
    bool anyElement_ = false;
};

} // namespace zemto::business
