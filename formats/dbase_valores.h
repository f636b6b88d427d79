// The bytes of one field value: what the writer puts into a record and what the reader
// takes out of one, for every dBase type. Independent of the process locale.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "formats/dbase_cabecera.h"

namespace tov::dbase {

// A field value as read. `text` is the text form (trailing blanks and NULs of text removed,
// numbers in their shortest decimal form); `number`/`integer` are set when the value is one.
struct Value {
  bool blank = false;
  std::string text;
  std::optional<double> number;
  std::optional<long long> integer;  // exact, when the stored value is a whole number
  // Stored, but not a value of its type: digits that are no number ("***" of an overflow),
  // an @ outside years 1 to 9999. `text` then keeps what was found (the day count for @).
  bool invalid = false;
};

// The bytes without the blanks and NULs around them, as fields are padded.
std::string_view trim(std::string_view s);

// Decodes the field's bytes. Returns nullopt for types that are passed over (M, B, G...).
std::optional<Value> readValue(const Field& field, std::string_view bytes);

// Shortest decimal form that reads back as the same double, never in exponent notation
// ("3", "2.5", "-0.125").
std::string shortestNumber(double v);

// Whole text (blanks around allowed) as a number; nullopt when it is not one.
std::optional<long long> parseInteger(std::string_view text);
std::optional<double> parseReal(std::string_view text);

// Bytes of a value for a field the writer supports (C, N, F, L). nullopt when the value
// does not fit the field (a number wider than the field, NaN...).
std::string blankBytes(const Field& field);  // all spaces: never-written fields, new rows
std::string textBytes(const Field& field, std::string_view text);  // C: cut, padded
std::optional<std::string> integerBytes(const Field& field, long long v);
std::optional<std::string> realBytes(const Field& field, double v);
// The same bytes written straight into a record at `dest` (field.width bytes); false, and
// nothing written, when the value does not fit.
bool putInteger(const Field& field, long long v, char* dest);
bool putReal(const Field& field, double v, char* dest);
std::string logicalBytes(bool v);

}  // namespace tov::dbase
