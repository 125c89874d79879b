#include "geo/PointText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/Text.h"

namespace geo {
namespace {

// The marks after normalisation: one byte each, none of them printable.
constexpr char kDegree = '\x01';
constexpr char kMinute = '\x02';
constexpr char kSecond = '\x03';

struct Glyph {
  char c;
  uint32_t column;
};

// What a character means here, or 0 for one that means nothing.
char Normalise(char32_t cp) {
  // Folded first, so that full-width letters and quotes reach the cases below: U+FF24 becomes
  // U+0044, a D, and so a degree mark.
  if (cp >= 0xFF01 && cp <= 0xFF5E) cp -= 0xFEE0;  // full-width ASCII
  switch (cp) {
    case U' ':
    case U'\t':
    case 0x3000:  // ideographic space
      return ' ';
    case U'd':
    case U'D':
    case 0x00B0:  // degree sign
    case 0x00BA:  // masculine ordinal, often typed for it
    case 0x02DA:  // ring above
    case U'度':
      return kDegree;
    case U'\'':
    case 0x2032:  // prime
    case 0x2019:  // right single quotation mark
    case 0x00B4:  // acute accent
    case U'分':
      return kMinute;
    case U'"':
    case 0x2033:  // double prime
    case 0x201D:  // right double quotation mark
    case U'秒':
      return kSecond;
    case 0x2212:  // minus sign
      return '-';
    case 0x3001:  // ideographic comma
      return ',';
    default:
      break;
  }
  if (cp >= U'a' && cp <= U'z') return static_cast<char>(cp - U'a' + 'A');
  if (cp > U' ' && cp < 0x7F) return static_cast<char>(cp);
  // Control characters end here too, so a raw U+0001 in the text cannot pass for a degree mark.
  return 0;
}

// The hemisphere that a two-character word names, 北緯 (north latitude)
// to 西經 (west longitude), in traditional or simplified characters; 0 for
// any other pair.
char HemisphereWord(char32_t first, char32_t second) {
  const bool latitude = second == U'緯' || second == U'纬';
  const bool longitude = second == U'經' || second == U'经';
  if (latitude && first == U'北') return 'N';
  if (latitude && first == U'南') return 'S';
  if (longitude && (first == U'東' || first == U'东')) return 'E';
  if (longitude && first == U'西') return 'W';
  return 0;
}

struct Coordinate {
  char letter = 0;  // N, S, E, W or none
  uint32_t letterColumn = 0;
  bool negative = false;
  bool marked = false;  // a degree, minute or second mark
  double value = 0.0;   // degrees, without sign
  uint32_t column = 0;  // where it begins
};

GeoStatus At(GeoReason reason, uint32_t column) { return GeoStatus{reason, Reason::kNone, 0, column}; }

bool IsHemisphere(char c) { return c == 'N' || c == 'S' || c == 'E' || c == 'W'; }
bool IsLatitudeLetter(char c) { return c == 'N' || c == 'S'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

class Reader {
 public:
  Reader(std::vector<Glyph> glyphs, uint32_t endColumn)
      : glyphs_(std::move(glyphs)), endColumn_(endColumn) {}

  // The '\0' past the end cannot be mistaken for a glyph, since ParsePoint refuses characters that
  // normalise to 0. Skip does not check for the end, so it may only follow a Peek that matched
  // something.
  char Peek() const { return pos_ < glyphs_.size() ? glyphs_[pos_].c : '\0'; }
  bool AtEnd() const { return pos_ >= glyphs_.size(); }
  uint32_t Column() const { return pos_ < glyphs_.size() ? glyphs_[pos_].column : endColumn_; }
  size_t Position() const { return pos_; }
  void Rewind(size_t pos) { pos_ = pos; }
  void Skip() { ++pos_; }
  bool SkipBlanks() {
    const size_t start = pos_;
    while (Peek() == ' ') ++pos_;
    return pos_ != start;
  }
  // What is wrong at the current place: the text ends, or this character.
  GeoStatus Unexpected() const {
    return At(AtEnd() ? GeoReason::kPointIncomplete : GeoReason::kPointUnreadable, Column());
  }

  // Digits with an optional fraction ("25", "25.18", ".5", "25."), at
  // least one digit.
  GeoStatus Number(double* value, bool* fraction) {
    std::string digits;
    const uint32_t column = Column();
    bool point = false, any = false;
    for (;; Skip()) {
      const char c = Peek();
      if (IsDigit(c)) {
        any = true;
      } else if (c == '.' && !point) {
        point = true;
      } else {
        break;
      }
      digits += c;
    }
    if (!any) return digits.empty() ? Unexpected() : At(GeoReason::kPointUnreadable, column);
    // The trailing dot is dropped for the conversion but still counts as a fraction: 25.°10' is
    // refused just as 25.0°10' is.
    if (digits.back() == '.') digits.pop_back();
    const char* end = digits.data() + digits.size();
    // from_chars ignores the locale, so the decimal separator is the dot on every system. With
    // digits and at most one dot in the string, what can still fail is a value outside the range
    // of a double.
    const auto [ptr, ec] = std::from_chars(digits.data(), end, *value);
    if (ec != std::errc() || ptr != end || !std::isfinite(*value)) {
      return At(GeoReason::kPointUnreadable, column);
    }
    *fraction = point;
    return {};
  }

  // Minutes after degrees, or seconds after minutes: blanks, a number and
  // the mark. False, the place left as it was, when what follows is not
  // that (it may be the next coordinate).
  bool Part(char mark, double* value, bool* fraction, uint32_t* column) {
    const size_t start = Position();
    SkipBlanks();
    *column = Column();
    if ((IsDigit(Peek()) || Peek() == '.') && Number(value, fraction).ok() && Peek() == mark) {
      Skip();
      return true;
    }
    // In 25° 121° the try for minutes reads 121, meets a degree mark and comes back to before the
    // blank, which then separates the two coordinates. *value may have been overwritten by then,
    // so it counts only when the result is true.
    Rewind(start);
    return false;
  }

  GeoStatus ReadCoordinate(Coordinate* c) {
    c->column = Column();
    if (IsHemisphere(Peek())) {
      c->letter = Peek();
      c->letterColumn = Column();
      Skip();
      SkipBlanks();
    }
    if (Peek() == '-' || Peek() == '+') {
      c->negative = Peek() == '-';
      if (c->letter) return At(GeoReason::kPointSignAndLetter, Column());
      Skip();
    }
    bool fraction = false;
    GeoStatus status = Number(&c->value, &fraction);
    if (!status.ok()) return status;
    if (Peek() == kDegree) {
      Skip();
      c->marked = true;
      double minutes = 0.0;
      bool minuteFraction = false;
      uint32_t column = 0;
      if (Part(kMinute, &minutes, &minuteFraction, &column)) {
        if (fraction) return At(GeoReason::kPointFraction, column);
        if (minutes >= 60.0) return At(GeoReason::kPointMinutes, column);
        c->value += minutes / 60.0;
        double seconds = 0.0;
        bool secondFraction = false;
        if (Part(kSecond, &seconds, &secondFraction, &column)) {
          if (minuteFraction) return At(GeoReason::kPointFraction, column);
          if (seconds >= 60.0) return At(GeoReason::kPointSeconds, column);
          c->value += seconds / 3600.0;
        }
      }
    } else if (Peek() == kMinute || Peek() == kSecond) {
      return Unexpected();  // minutes or seconds without degrees
    } else if (!fraction) {
      UnmarkedParts(c);
    }
    const size_t beforeLetter = Position();
    SkipBlanks();
    if (IsHemisphere(Peek()) && !c->letter) {
      c->letter = Peek();
      c->letterColumn = Column();
      if (c->negative) return At(GeoReason::kPointSignAndLetter, Column());
      Skip();
      trailingLetter_ = true;
    } else {
      Rewind(beforeLetter);
      trailingLetter_ = false;
    }
    return {};
  }

  bool trailingLetter() const { return trailingLetter_; }

  // Minutes, and seconds after whole minutes, written without marks after
  // whole degrees, as GPS units show them ("N25 10.950"): taken only where a
  // hemisphere letter says what they are, the coordinate's own before them
  // or after them, and only when they are under 60. Otherwise the place is
  // left as it was, and the numbers read as they always did.
  void UnmarkedParts(Coordinate* c) {
    const size_t start = Position();
    double parts[2] = {0.0, 0.0};
    int count = 0;
    bool fraction = false;
    while (count < 2 && !fraction) {
      const size_t before = Position();
      double value = 0.0;
      if (!SkipBlanks() || !IsDigit(Peek()) || !Number(&value, &fraction).ok() || value >= 60.0) {
        Rewind(before);
        break;
      }
      parts[count++] = value;
    }
    const size_t end = Position();
    SkipBlanks();
    const bool named = c->letter ? AtEnd() || Peek() == ',' || IsHemisphere(Peek())
                                 : IsHemisphere(Peek()) && !c->negative;
    Rewind(count > 0 && named ? end : start);
    if (count == 0 || !named) return;
    c->value += parts[0] / 60.0 + parts[1] / 3600.0;
  }

 private:
  std::vector<Glyph> glyphs_;
  uint32_t endColumn_;
  size_t pos_ = 0;
  bool trailingLetter_ = false;
};

// Whether a latitude beyond ±90° and a longitude within it are a longitude
// and a latitude written the wrong way round.
bool FitsTheOtherWay(double latitude, double longitude) {
  return std::fabs(latitude) > 90.0 && std::fabs(latitude) <= 180.0 && std::fabs(longitude) <= 90.0;
}

// The sign comes last, over the whole sum: -33°51' is -(33 + 0.85) = -33.85, and -0°30' keeps its
// minus. A minus and a letter never meet here, as ReadCoordinate refuses the two together.
double Signed(const Coordinate& c) {
  return c.negative || c.letter == 'S' || c.letter == 'W' ? -c.value : c.value;
}

}  // namespace

GeoStatus ParsePoint(std::string_view text, WrittenPoint* out) {
  std::vector<Glyph> glyphs;
  uint32_t column = 1;
  for (size_t i = 0; i < text.size(); ++column) {
    char32_t cp = 0;
    size_t length = platform::DecodeUtf8(text, i, &cp);
    char c = length ? Normalise(cp) : 0;
    const uint32_t at = column;
    // 北緯 and the like: two characters, one hemisphere letter.
    char32_t next = 0;
    const size_t more =
        length && i + length < text.size() ? platform::DecodeUtf8(text, i + length, &next) : 0;
    if (const char letter = more ? HemisphereWord(cp, next) : 0) {
      c = letter;
      length += more;
      ++column;
    }
    if (!c) return At(GeoReason::kPointUnreadable, at);
    // Two minute marks are a second mark, as people type '' for ".
    if (c == kMinute && !glyphs.empty() && glyphs.back().c == kMinute) {
      glyphs.back().c = kSecond;
    } else {
      glyphs.push_back({c, at});
    }
    i += length;
  }
  Reader r(std::move(glyphs), column);
  r.SkipBlanks();
  if (r.AtEnd()) return At(GeoReason::kPointEmpty, r.Column());

  Coordinate a, b;
  GeoStatus status = r.ReadCoordinate(&a);
  if (!status.ok()) return status;
  const bool afterLetter = r.trailingLetter();
  bool separated = r.SkipBlanks();
  if (r.Peek() == ',') {
    r.Skip();
    r.SkipBlanks();
    separated = true;
  }
  if (r.AtEnd()) return r.Unexpected();
  if (!separated && !afterLetter) return r.Unexpected();
  status = r.ReadCoordinate(&b);
  if (!status.ok()) return status;
  r.SkipBlanks();
  if (!r.AtEnd()) return At(GeoReason::kPointTrailing, r.Column());

  WrittenPoint point;
  point.firstColumn = a.column;
  point.secondColumn = b.column;
  if (!a.letter && !b.letter && !a.marked && !b.marked) {
    point.plainPair = true;
    point.first = Signed(a);
    point.second = Signed(b);
    *out = point;
    return {};
  }
  if (!a.letter != !b.letter) return At(GeoReason::kPointMixedForms, a.letter ? b.column : a.column);
  const Coordinate* latitude = &a;
  const Coordinate* longitude = &b;
  if (a.letter) {
    if (IsLatitudeLetter(a.letter) == IsLatitudeLetter(b.letter)) {
      return At(GeoReason::kPointHemispheres, b.letterColumn);
    }
    if (!IsLatitudeLetter(a.letter)) std::swap(latitude, longitude);
  }
  if (!a.letter && FitsTheOtherWay(a.value, b.value)) {
    return At(GeoReason::kPointLongitudeFirst, a.column);
  }
  if (latitude->value > 90.0) return At(GeoReason::kLatitudeRange, latitude->column);
  if (longitude->value > 180.0) return At(GeoReason::kLongitudeRange, longitude->column);
  point.first = Signed(*latitude);
  point.second = Signed(*longitude);
  point.firstColumn = latitude->column;
  point.secondColumn = longitude->column;
  *out = point;
  return {};
}

// A yes is no proof: a grid pair with numbers this small passes as well.
bool CouldBeLatLon(const WrittenPoint& point) {
  return std::fabs(point.first) <= 90.0 && std::fabs(point.second) <= 180.0;
}

GeoStatus PlainPairOrder(const WrittenPoint& point) {
  if (!point.plainPair || CouldBeLatLon(point)) return {};
  if (FitsTheOtherWay(point.first, point.second)) {
    return At(GeoReason::kPointLongitudeFirst, point.firstColumn);
  }
  if (point.first >= kNorthingFrom && std::fabs(point.second) < kNorthingFrom) {
    return At(GeoReason::kPointGridYFirst, point.firstColumn);
  }
  return {};
}

std::string FormatDms(double degrees, bool latitude, int secondDecimals) {
  const char hemisphere = latitude ? (degrees < 0 ? 'S' : 'N') : (degrees < 0 ? 'W' : 'E');
  const int decimals = secondDecimals < 0 ? 0 : secondDecimals > 6 ? 6 : secondDecimals;
  long long unit = 1;  // parts of a second
  for (int i = 0; i < decimals; ++i) unit *= 10;
  const long long parts = std::llround(std::fabs(degrees) * (3600.0 * static_cast<double>(unit)));
  const long long d = parts / (3600 * unit), m = parts / (60 * unit) % 60;
  const long long s = parts % (60 * unit);
  char text[64];
  if (decimals == 0) {
    std::snprintf(text, sizeof text, "%lld\xC2\xB0%02lld'%02lld\"%c", d, m, s, hemisphere);
  } else {
    std::snprintf(text, sizeof text, "%lld\xC2\xB0%02lld'%02lld.%0*lld\"%c", d, m, s / unit,
                  decimals, s % unit, hemisphere);
  }
  return text;
}

}  // namespace geo
