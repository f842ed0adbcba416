#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zemto::business {

// Finds the text of each row of a table's reply text without building a
// document of the whole table: a large table then never sits in memory as one
// tree, and each row can be read on its own.
//
// Succeeds only for a text of the plain form (see PlainJson) whose top level
// is an object, in which a member named `table`, if there is one, appears
// once and is an array or null, and after which come only blanks. Reading
// each row text alone then gives the same value as reading the whole text
// and taking the row from it. Any other text gives false: the caller then
// reads it whole, which decides what it means.
//
// On success `rows` holds the row texts in order (none when the member is
// absent, null or an empty array); they point into `json`.
bool findRowTexts(std::string_view json, const std::string& table,
                  std::vector<std::string_view>& rows);

// Asks the processor to bring `text` into its caches ahead of its use. Rows
// are read long after the scan that found them, and the text of a large
// table has left the caches by then; fetched while the row before it is
// written, a row is read without waiting for memory.
void prefetchRowText(std::string_view text);

} // namespace zemto::business
