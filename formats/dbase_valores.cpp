#include "formats/dbase_valores.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace tov::dbase {
namespace {

constexpr std::uint32_t kIntegerBias = 0x80000000u;    // I and +: value XOR this, big-endian
constexpr std::uint64_t kDoubleSign = 0x8000000000000000ull;  // O: set for values >= 0
constexpr double kMsPerDay = 86400000.0;               // @: milliseconds per day
// @ counts days from 0001-01-01 as day 1; that day is 719162 days before 1970-01-01.
constexpr long long kDayOneBefore1970 = 719162;
constexpr double kLastDay = 3652059;  // 9999-12-31: later "dates" are written as numbers

bool allZero(std::string_view b) {
  for (char c : b)
    if (c != '\0') return false;
  return true;
}

std::uint64_t bigEndian(std::string_view b) {
  std::uint64_t v = 0;
  for (char c : b) v = v << 8 | std::uint8_t(c);
  return v;
}

double asDouble(std::uint64_t bits) {
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

void numberInto(Value& v, std::string_view digits) {
  if (auto e = parseInteger(digits)) {
    v.integer = *e;
    v.number = double(*e);
    v.text = std::to_string(*e);  // std::to_string of integers is locale-free
  } else if (auto d = parseReal(digits)) {
    v.number = *d;
    if (std::nearbyint(*d) == *d && std::fabs(*d) < 9.2e18) v.integer = (long long)*d;
    v.text = shortestNumber(*d);
  } else {
    v.text = std::string(digits);  // not a number ("***" of an overflow): kept as found
    v.invalid = true;
  }
}

// Proleptic Gregorian date of a day count from 1970-01-01 (H. Hinnant's civil_from_days).
void civilDate(long long z, int& y, int& m, int& d) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = unsigned(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = int(doy - (153 * mp + 2) / 5 + 1);
  m = int(mp < 10 ? mp + 3 : mp - 9);
  y = int(yoe + era * 400 + (m <= 2));
}

std::string zeroPadded(int n, int width = 2) {
  std::string s = std::to_string(n);
  return std::string(s.size() < std::size_t(width) ? width - s.size() : 0, '0') + s;
}

std::string timestamp(double ms) {
  const double days = std::floor(ms / kMsPerDay);
  long long rest = (long long)std::llround(ms - days * kMsPerDay) / 1000;  // seconds of the day
  int y, m, d;
  civilDate((long long)days - 1 - kDayOneBefore1970, y, m, d);
  return zeroPadded(y, 4) + "-" + zeroPadded(m) + "-" + zeroPadded(d) + " " + zeroPadded(int(rest / 3600)) +
         ":" + zeroPadded(int(rest / 60 % 60)) + ":" + zeroPadded(int(rest % 60));
}

}  // namespace

std::string_view trim(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\0'; };
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  return s;
}

std::string shortestNumber(double v) {
  if (v == 0) v = 0;  // no "-0"
  char buf[400];      // the largest double in fixed notation has 309 digits
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  return std::string(buf, r.ptr);
}

std::optional<long long> parseInteger(std::string_view t) {
  t = trim(t);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  long long v;
  auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size()) return std::nullopt;
  return v;
}

std::optional<double> parseReal(std::string_view t) {
  t = trim(t);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  double v;
  auto r = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
  if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(v))
    return std::nullopt;
  return v;
}

std::optional<Value> readValue(const Field& field, std::string_view b) {
  Value v;
  switch (field.type) {
    case 'C': {
      std::string_view t = b;
      while (!t.empty() && (t.back() == ' ' || t.back() == '\0')) t.remove_suffix(1);
      v.text = std::string(t);
      v.blank = t.empty();
      return v;
    }
    case 'N':
    case 'F': {
      std::string_view t = trim(b);
      v.blank = t.empty();
      if (!v.blank) numberInto(v, t);
      return v;
    }
    case 'L':
      switch (b[0]) {
        case 'T': case 't': case 'Y': case 'y': v.text = "T"; v.integer = 1; v.number = 1; break;
        case 'F': case 'f': case 'N': case 'n': v.text = "F"; v.integer = 0; v.number = 0; break;
        default: v.blank = true;  // ' ' or '?': not set
      }
      return v;
    case 'D': {
      std::string_view t = trim(b);
      v.blank = t.empty() || t.find_first_not_of('0') == std::string_view::npos;
      if (!v.blank) numberInto(v, t);  // YYYYMMDD, read as its digits
      return v;
    }
    case 'I':
    case '+': {
      v.blank = allZero(b);
      if (!v.blank) {
        const auto x = std::int32_t(std::uint32_t(bigEndian(b)) ^ kIntegerBias);
        v.integer = x;
        v.number = x;
        v.text = std::to_string(x);
      }
      return v;
    }
    case 'O': {
      v.blank = allZero(b);
      if (!v.blank) {
        std::uint64_t bits = bigEndian(b);
        bits = (bits & kDoubleSign) ? bits & ~kDoubleSign : ~bits;
        numberInto(v, shortestNumber(asDouble(bits)));
      }
      return v;
    }
    case '@': {
      v.blank = allZero(b);
      if (!v.blank) {
        const double ms = asDouble(bigEndian(b));
        if (!std::isfinite(ms)) {  // NaN or infinity: nothing a reader can use
          v.blank = true;
          return v;
        }
        v.number = ms / kMsPerDay;  // days, 0001-01-01 being day 1
        // A day count outside years 1 to 9999 is no date anyone wrote on purpose; its
        // number is still given, never a calendar read out of range.
        v.invalid = !(*v.number >= 1 && *v.number < kLastDay + 1);
        v.text = v.invalid ? shortestNumber(*v.number) : timestamp(ms);
      }
      return v;
    }
    default:
      return std::nullopt;  // memo, binary, OLE...: references into a file we do not read
  }
}

std::string blankBytes(const Field& field) { return std::string(std::size_t(field.width), ' '); }

std::string textBytes(const Field& field, std::string_view text) {
  std::string b(text.substr(0, std::size_t(field.width)));
  b.resize(std::size_t(field.width), ' ');
  return b;
}

namespace {
// Right-aligned in the field, blanks before.
void putRightAligned(std::string_view s, int width, char* dest) {
  const std::size_t blanks = std::size_t(width) - s.size();
  std::memset(dest, ' ', blanks);
  std::memcpy(dest + blanks, s.data(), s.size());
}
}  // namespace

bool putInteger(const Field& field, long long v, char* dest) {
  if (field.decimals > 0) return putReal(field, double(v), dest);
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  std::string_view s(buf, std::size_t(r.ptr - buf));
  if (s.size() > std::size_t(field.width)) return false;
  putRightAligned(s, field.width, dest);
  return true;
}

bool putReal(const Field& field, double v, char* dest) {
  if (!std::isfinite(v)) return false;
  if (v == 0) v = 0;  // no "-0.0000"
  char buf[400];
  // A value that is a whole number of the field's last decimal (a weekly load such as 2.5)
  // is that whole number with the point put in: what the correctly rounded text gives too,
  // since below 2^50 the scaled value is within a quarter unit of the exact product.
  static constexpr double kEscalas[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
  if (field.decimals >= 0 && field.decimals < 7) {
    const double escalado = v * kEscalas[field.decimals];
    if (std::fabs(escalado) < 1e15 && escalado == std::nearbyint(escalado)) {
      const long long n = std::llabs(static_cast<long long>(escalado));
      const long long escala = static_cast<long long>(kEscalas[field.decimals]);
      char* p = buf;
      if (v < 0) *p++ = '-';
      p = std::to_chars(p, buf + sizeof buf, n / escala).ptr;
      if (field.decimals > 0) {
        *p++ = '.';
        char cifras[8];
        const auto r = std::to_chars(cifras, cifras + sizeof cifras, n % escala);
        const std::size_t escritas = std::size_t(r.ptr - cifras);
        for (std::size_t k = escritas; k < std::size_t(field.decimals); ++k) *p++ = '0';
        p = std::copy(cifras, r.ptr, p);
      }
      const std::string_view s(buf, std::size_t(p - buf));
      if (s.size() > std::size_t(field.width)) return false;
      putRightAligned(s, field.width, dest);
      return true;
    }
  }
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, field.decimals);
  if (r.ec != std::errc()) return false;
  std::string_view s(buf, std::size_t(r.ptr - buf));
  if (s.size() > std::size_t(field.width)) return false;
  putRightAligned(s, field.width, dest);
  return true;
}

std::optional<std::string> integerBytes(const Field& field, long long v) {
  std::string b(std::size_t(field.width), ' ');
  if (!putInteger(field, v, b.data())) return std::nullopt;
  return b;
}

std::optional<std::string> realBytes(const Field& field, double v) {
  std::string b(std::size_t(field.width), ' ');
  if (!putReal(field, v, b.data())) return std::nullopt;
  return b;
}

std::string logicalBytes(bool v) { return v ? "T" : "F"; }

}  // namespace tov::dbase
