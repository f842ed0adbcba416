#pragma once

#include "database/DataBase.h"

#include <cstdint>
#include <string>

// Message ids, and the conversation ids of groups, are unsigned 64-bit
// numbers that travel as decimal texts. SQLite's integers are signed: a
// decimal text at or above 2^63 given to a bigint column is turned into a
// floating-point value, which cannot tell neighbouring ids apart. Such ids
// are therefore stored as the signed integer with the same 64 bits (2^64-1
// as -1). An id below 2^63 is stored as the same integer as it always was,
// so files written before read the same.
//
// Stored this way, t_im_message orders ids at or above 2^63 below every
// smaller id when it compares them as integers; the statements that need the
// unsigned order (the newest message, ties of recv_time) sort negative ids
// as the larger ones.
namespace zemto::business {

// Reads a text of decimal digits only (leading zeros allowed) within the
// unsigned 64-bit range. False, with `value` unchanged, for anything else.
bool parseUnsignedId(const std::string& text, uint64_t& value);

// The value to bind for a message id, or for a conversation id bound on its
// own to t_im_message.conversation_id: the decimal text of a number below
// 2^64 without sign or leading zero as its 64-bit pattern; any other text as
// it is, which SQLite stores as it always did.
zemto::DB::SqlValue storedId(const std::string& id);

} // namespace zemto::business

// SQL for the same rule inside a statement, where the id is a text that is
// compared with or written to t_im_message.conversation_id: a text column
// such as t_im_conversation.id, or a bound text that the statement's
// neighbours also use for the text columns of the other tables (conversation
// ids are texts there). It must give what storedId gives. `text` is an SQL
// operand without side effects (a numbered parameter or a column); it
// appears more than once. For an id of 2^63 or more, written as P * 10 + d
// (d its last digit), the stored value is id - 2^64 =
// (P - 1844674407370955160) * 10 + d - 16, since 2^64 =
// 1844674407370955161 * 10 + 6; in that order no step leaves the signed
// 64-bit range. A number below 2^63, or anything that is not a canonical
// decimal number, stays the text it was.
#define ZEMTO_STORED_ID(text)                                                                        \
    "(CASE WHEN length(" text ") IN (19, 20) AND " text " GLOB '[1-9]*' AND " text                   \
    " NOT GLOB '*[^0-9]*' AND (length(" text ") = 19 AND " text " > '9223372036854775807'"           \
    " OR length(" text ") = 20 AND " text " <= '18446744073709551615')"                              \
    " THEN (CAST(substr(" text ", 1, length(" text ") - 1) AS INTEGER) - 1844674407370955160) * 10"  \
    " + CAST(substr(" text ", -1) AS INTEGER) - 16 ELSE " text " END)"

// SQL that reads a stored id column back as the text callers get: an
// integer as its unsigned decimal (a negative one is an id at or above
// 2^63), any other value as it is.
#define ZEMTO_ID_TEXT(column)                                                                        \
    "(CASE WHEN typeof(" column ") = 'integer' THEN printf('%u', " column ") ELSE " column " END)"
