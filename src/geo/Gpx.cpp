#include "geo/Gpx.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "platform/File.h"
#include "platform/Text.h"

namespace geo {
namespace {

// Bytes asked for by one file read. Start looks six bytes ahead inside the first piece, after a
// mark of three, so a piece must stay larger than that.
constexpr size_t kBufferBytes = 64 * 1024;
// Namespace declarations in force at once; a real file has a handful.
constexpr size_t kMaxBindings = 1024;
// Attributes of one tag; a real file has a few.
constexpr size_t kMaxAttributes = 256;

// kNone is kept apart from kOther because a document that declares no namespace is still read as
// GPX, while elements of a foreign namespace are passed over.
enum class Space : uint8_t { kNone, kGpx, kOther };

// What an open element is to GPX, from its parent's role and its name.
enum class Role : uint8_t { kOther, kGpx, kTrk, kTrkseg, kRte, kPoint, kName };

// One entry of the stack of open elements. Close cuts the binding list back to the count held
// here, which ends the declarations made by this element's tag.
struct Open {
  std::string name;  // as written, for the end tag
  Role role;
  size_t bindings;   // namespace declarations in force before it opened
};

// Entries are in order of declaration, and Resolve searches from the back, so an inner declaration
// hides an outer one with the same prefix.
struct Binding {
  std::string prefix;  // empty for the default namespace
  Space space;
};

struct Attribute {
  std::string name;
  std::string value;  // kept for lat, lon and namespace declarations only
};

// The comparison is exact, byte for byte: a different case or a trailing slash makes the namespace
// kOther. An empty name, as in xmlns="", cancels an outer default and gives kNone.
Space SpaceOf(std::string_view uri) {
  if (uri.empty()) return Space::kNone;
  if (uri == "http://www.topografix.com/GPX/1/1" || uri == "http://www.topografix.com/GPX/1/0") {
    return Space::kGpx;
  }
  return Space::kOther;
}

// Leaves out the other control characters, the surrogates and the two noncharacters FFFE and FFFF.
// Literal characters and numeric references both go through this test, so a reference cannot bring
// in what the text itself may not hold.
bool IsXmlChar(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Takes an int so that Peek's -1 can be passed straight in; the end of the input is no blank,
// which is what stops SkipBlanks there.
bool IsBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// XML 1.0's NameStartChar, range by range (expat refuses every character
// outside these too, and more besides).
bool IsNameStart(char32_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' ||
         (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
         (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || c == 0x200C || c == 0x200D ||
         (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) ||
         (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
         (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool IsNameChar(char32_t c) {
  return IsNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
         (c >= 0x300 && c <= 0x36F) || c == 0x203F || c == 0x2040;
}

// Has no check of its own: its callers pass only characters that IsXmlChar has accepted. For
// example U+53F0 takes the three-byte branch and becomes E5 8F B0.
void AppendUtf8(char32_t c, std::string* out) {
  if (c < 0x80) {
    *out += static_cast<char>(c);
  } else if (c < 0x800) {
    *out += static_cast<char>(0xC0 | (c >> 6));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out += static_cast<char>(0xE0 | (c >> 12));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (c >> 18));
    *out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// A GPX coordinate: xsd:decimal (sign, digits, an optional fraction), with
// blanks around it, within the limit.
bool ReadDegrees(std::string_view text, double limit, double* value) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // The scan below starts after one optional sign, so a second sign is refused as a character that
  // is no digit.
  size_t i = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
  bool digits = false, point = false;
  // Checks the form before from_chars sees the text, because from_chars would also take an
  // exponent, "inf" or "nan". "1e2" stops at the 'e'; "25." and ".5" pass, since one digit on
  // either side of the point is enough.
  for (size_t k = i; k < text.size(); ++k) {
    if (text[k] >= '0' && text[k] <= '9') {
      digits = true;
    } else if (text[k] == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  if (!digits) return false;
  // from_chars knows a minus sign but no plus, so "+121.5" is handed over as "121.5". text[0]
  // exists here because at least one digit was found.
  if (text[0] == '+') text.remove_prefix(1);
  double v = 0.0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The whole text must be used up and the limit itself is allowed: 90 passes for a latitude,
  // 90.01 does not.
  if (ec != std::errc() || ptr != text.data() + text.size() || !(std::fabs(v) <= limit)) return false;
  *value = v;
  return true;
}

}  // namespace

class GpxReader::Parser {
 public:
  // The text is borrowed, not copied, so it must stay alive and unchanged for as long as points
  // are read from it.
  explicit Parser(std::string_view text) : memory_(text) {}
  // A file that does not open leaves status_ failed, so the first Next returns false without
  // reading anything. Line and column stay 0, as no place in the file is concerned.
  explicit Parser(const char* path) : fromFile_(true) {
    if (!platform::OpenForRead(path, &file_)) {
      status_ = GeoStatus{GeoReason::kFileUnreadable, Reason::kFileUnreadable};
    } else {
      buffer_.resize(kBufferBytes);
    }
  }

  // False means either the end or a failure, and status() tells which. Both are final: later calls
  // return false at once.
  bool Next(GpxPoint* point) {
    if (!status_.ok() || finished_) return false;
    while (status_.ok() && !finished_) {
      // Tested before every Step, so a finished point is moved out before the parser can begin
      // another one in the same point_. It also keeps points_ up to date by the time Step meets
      // the end of the input.
      if (ready_) {
        ready_ = false;
        *point = std::move(point_);
        ++points_;
        return true;
      }
      Step();
    }
    return false;
  }

  const GeoStatus& status() const { return status_; }

 private:
  // ---- Bytes, with the place of the latest one read.

  bool Refill() {
    // Memory is served as a single piece: the first call hands over the whole text and the next
    // one reports the end.
    if (!fromFile_) {
      if (memoryTaken_) return false;
      memoryTaken_ = true;
      data_ = memory_.data();
      end_ = memory_.size();
      pos_ = 0;
      return end_ > 0;
    }
    if (endOfFile_) return false;
    size_t got = 0;
    // Overwrites the whole buffer, which loses nothing because Peek calls this only when pos_ has
    // reached end_. Names and values are copied into strings as they are read, so none of them
    // points into the buffer.
    if (!platform::ReadFully(file_, buffer_.data(), buffer_.size(), &got)) {
      status_ = GeoStatus{GeoReason::kFileUnreadable, Reason::kFileUnreadable, line_, column_};
      return false;
    }
    // A short read marks the end. A file of exactly 65536 bytes fills the buffer once, and only
    // the second read, which gets 0 bytes, shows that it is over.
    if (got < buffer_.size()) endOfFile_ = true;
    data_ = buffer_.data();
    end_ = got;
    pos_ = 0;
    return got > 0;
  }

  // The next byte without taking it, or -1 at the end.
  int Peek() {
    // A failed read also comes back as -1, with status_ already set.
    if (pos_ == end_ && !Refill()) return -1;
    // Without the cast a byte of 0xFF could turn into -1 and pass for the end of the input where
    // char is signed.
    return static_cast<unsigned char>(data_[pos_]);
  }

  // The single place that consumes input, so line_ and column_ always describe the latest byte
  // taken. The step to a new line waits for the first byte after the break, which keeps the break
  // itself on the line it ends.
  int Get() {
    const int c = Peek();
    if (c < 0) return c;
    ++pos_;
    // CR LF is one line break; a lone CR is one too.
    if (c == '\n' && lastCR_) {
      // The LF of a CR LF pair is returned but not counted. lineStart_ is still set from the CR,
      // so the next byte begins one new line, not two.
      lastCR_ = false;
      return c;
    }
    lastCR_ = c == '\r';
    if (lineStart_) {
      ++line_;
      column_ = 0;
      lineStart_ = false;
    }
    // Continuation bytes are not counted, so a column is a number of characters: a three-byte
    // character moves it by one.
    if ((c & 0xC0) != 0x80) ++column_;
    if (c == '\n' || c == '\r') lineStart_ = true;
    return c;
  }

  // Reports the latest character read. That is why callers that have only peeked at a wrong
  // character take it with Get before they fail.
  bool Fail(GeoReason reason) { return FailAt(reason, line_, column_); }
  bool FailAt(GeoReason reason, uint32_t line, uint32_t column) {
    // The first fault wins. Callers may therefore report Truncated after any -1 without hiding a
    // read error that caused it.
    if (status_.ok()) status_ = GeoStatus{reason, Reason::kNone, line, column};
    return false;
  }
  // The input ended where more was needed (or a read failed, already said).
  bool Truncated() { return Fail(GeoReason::kXmlTruncated); }

  // One character of the document: well-formed UTF-8 and allowed by XML.
  bool GetChar(char32_t* out) {
    // The result is false after every failure with status_ set, so callers just return.
    const int b = Get();
    if (b < 0) return Truncated();
    if (b < 0x80) {
      if (!IsXmlChar(static_cast<char32_t>(b))) return Fail(GeoReason::kXmlCharacter);
      *out = static_cast<char32_t>(b);
      return true;
    }
    // The lead byte says how many continuation bytes follow; the decoder
    // judges the whole.
    char bytes[4] = {static_cast<char>(b)};
    // A stray continuation byte also gets length 2 here and is left to the decoder. The loop below
    // stops at the first byte that is no continuation, so a cut-off sequence does not swallow the
    // character after it; Peek's -1 stops it too, since -1 & 0xC0 is 0xC0.
    const size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    size_t n = 1;
    while (n < length && (Peek() & 0xC0) == 0x80) bytes[n++] = static_cast<char>(Get());
    char32_t value = 0;
    if (platform::DecodeUtf8(std::string_view(bytes, n), 0, &value) != n || !IsXmlChar(value)) {
      return Fail(GeoReason::kXmlCharacter);
    }
    *out = value;
    return true;
  }

  void SkipBlanks() {
    while (IsBlank(Peek())) Get();
  }

  // Takes the expected ASCII text, or fails.
  bool Expect(std::string_view text) {
    for (const char c : text) {
      const int got = Get();
      if (got < 0) return Truncated();
      if (got != static_cast<unsigned char>(c)) return Fail(GeoReason::kXmlSyntax);
    }
    return true;
  }

  // Leaves the character after the name unread, for the caller to judge. A name cut off by the end
  // of the input is a failure even if it was valid so far.
  bool ReadName(std::string* name) {
    name->clear();
    char32_t c;
    if (!GetChar(&c)) return false;
    if (!IsNameStart(c)) return Fail(GeoReason::kXmlSyntax);
    AppendUtf8(c, name);
    for (;;) {
      const int next = Peek();
      if (next < 0) return Truncated();
      // A name ends at the first ASCII character that cannot be part of it.
      if (next < 0x80 && !IsNameChar(static_cast<char32_t>(next))) return true;
      if (!GetChar(&c)) return false;
      if (!IsNameChar(c)) return Fail(GeoReason::kXmlSyntax);
      AppendUtf8(c, name);
      if (name->size() > GpxReader::kMaxName) return Fail(GeoReason::kXmlTooLong);
    }
  }

  // After '&': a character reference or one of the five predefined
  // entities, up to and with ';'.
  bool ReadReference(char32_t* out) {
    // Numeric form: "#65;" and "#x41;" both give 65, the letter A. Only a lower-case x announces
    // hexadecimal, though the digits may have either case.
    if (Peek() == '#') {
      Get();
      const bool hex = Peek() == 'x';
      if (hex) Get();
      char32_t value = 0;
      bool any = false;
      for (;;) {
        const int c = Get();
        if (c < 0) return Truncated();
        if (c == ';') break;
        int digit;
        if (c >= '0' && c <= '9') {
          digit = c - '0';
        } else if (hex && c >= 'a' && c <= 'f') {
          digit = c - 'a' + 10;
        } else if (hex && c >= 'A' && c <= 'F') {
          digit = c - 'A' + 10;
        } else {
          return Fail(GeoReason::kXmlSyntax);
        }
        value = value * (hex ? 16 : 10) + static_cast<char32_t>(digit);
        // Tested after every digit, so value cannot overflow 32 bits however long the reference
        // is: the largest it can reach before the test is 0x10FFFF * 16 + 15. Leading zeros do no
        // harm.
        if (value > 0x10FFFF) return Fail(GeoReason::kXmlCharacter);
        any = true;
      }
      if (!any) return Fail(GeoReason::kXmlSyntax);
      if (!IsXmlChar(value)) return Fail(GeoReason::kXmlCharacter);
      *out = value;
      return true;
    }
    // The latest character is still the '&', so an unknown entity is reported where its reference
    // begins, not after its name.
    const uint32_t line = line_, column = column_;
    std::string name;
    if (!ReadName(&name)) return false;
    if (Get() != ';') return status_.ok() ? Fail(GeoReason::kXmlSyntax) : false;
    if (name == "amp") {
      *out = '&';
    } else if (name == "lt") {
      *out = '<';
    } else if (name == "gt") {
      *out = '>';
    } else if (name == "quot") {
      *out = '"';
    } else if (name == "apos") {
      *out = '\'';
    } else {
      return FailAt(GeoReason::kXmlEntity, line, column);
    }
    return true;
  }

  // A quoted attribute value. Kept (with its blanks made spaces, as XML
  // normalises them) only when keep is true.
  bool ReadValue(bool keep, std::string* value) {
    value->clear();
    const int quote = Get();
    if (quote < 0) return Truncated();
    if (quote != '"' && quote != '\'') return Fail(GeoReason::kXmlSyntax);
    for (;;) {
      const int next = Peek();
      if (next < 0) return Truncated();
      // Only the quote that opened the value closes it; the other kind is ordinary text. A quote
      // written as a reference never reaches this test, so it cannot end the value.
      if (next == quote) {
        Get();
        return true;
      }
      char32_t c;
      if (next == '<') {
        Get();
        return Fail(GeoReason::kXmlSyntax);
      }
      // A referenced character skips the blank-to-space step below: a literal line break becomes a
      // space, but one written as a reference stays a line break.
      if (next == '&') {
        Get();
        if (!ReadReference(&c)) return false;
      } else {
        if (!GetChar(&c)) return false;
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
      }
      // A value that is not kept is still checked character by character, but it may have any
      // length because nothing of it is stored.
      if (keep) {
        AppendUtf8(c, value);
        if (value->size() > GpxReader::kMaxName) return Fail(GeoReason::kXmlTooLong);
      }
    }
  }

  // ---- Markup.

  // One construct: a tag, a comment, a processing instruction, a CDATA
  // section, a reference or a run of text; or the end of the input.
  void Step() {
    // Runs once, before the first construct, because the byte order mark and the declaration are
    // allowed only at the very beginning.
    if (!started_) {
      started_ = true;
      if (!Start()) return;
    }
    const int c = Peek();
    // The end is good only after a root that has closed and at least one point handed out. Empty
    // input has no root and so counts as truncated; a complete document without points gets its
    // own reason.
    if (c < 0) {
      if (!status_.ok()) return;
      if (!rootSeen_ || !open_.empty()) {
        Truncated();
      } else if (points_ == 0) {
        Fail(GeoReason::kGpxNoPoints);
      } else {
        finished_ = true;
      }
      return;
    }
    if (c == '<') {
      Get();
      Markup();
    } else if (open_.empty()) {
      // Outside the root only blanks may stand.
      if (!IsBlank(c)) {
        Get();
        Fail(GeoReason::kXmlSyntax);
        return;
      }
      Get();
    } else {
      Text();
    }
  }

  // A byte order mark and the XML declaration, where they are.
  bool Start() {
    if (Peek() == 0xEF) {
      if (!Expect("\xEF\xBB\xBF")) return Fail(GeoReason::kXmlCharacter);
      // The mark is no character of the document.
      column_ = 0;
    }
    if (Peek() != '<') return true;
    // "<?xml" followed by a blank begins the declaration; look ahead in
    // the buffer, which at the start holds the first piece.
    if (!(end_ - pos_ >= 6 && std::string_view(data_ + pos_, 5) == "<?xml" &&
          IsBlank(static_cast<unsigned char>(data_[pos_ + 5])))) {
      return true;
    }
    Expect("<?xml");
    bool first = true;
    for (;;) {
      const bool blank = IsBlank(Peek());
      SkipBlanks();
      if (Peek() == '?') {
        Get();
        if (!Expect(">")) return false;
        return !first || Fail(GeoReason::kXmlSyntax);  // version is required
      }
      if (!blank) return Fail(GeoReason::kXmlSyntax);
      const uint32_t line = line_, column = column_ + 1;
      std::string name, value;
      if (!ReadName(&name)) return false;
      SkipBlanks();
      if (!Expect("=")) return false;
      SkipBlanks();
      if (!ReadValue(true, &value)) return false;
      if (first) {
        // Any version number is read as 1.0 is, as other readers do.
        if (name != "version" || value.empty()) {
          return FailAt(GeoReason::kXmlSyntax, line, column);
        }
        first = false;
      } else if (name == "encoding") {
        if (!platform::EqualsNoCase(value, "utf-8")) {
          return FailAt(GeoReason::kXmlEncoding, line, column);
        }
      } else if (name == "standalone") {
        if (value != "yes" && value != "no") return FailAt(GeoReason::kXmlSyntax, line, column);
      } else {
        return FailAt(GeoReason::kXmlSyntax, line, column);
      }
    }
  }

  // After '<'.
  void Markup() {
    // The '<' was just taken, so this is the place of the whole construct. It is passed on for
    // faults that concern the tag as a whole, and it becomes the place recorded in a point.
    const uint32_t line = line_, column = column_;
    const int c = Peek();
    if (c == '/') {
      Get();
      EndTag(line, column);
    } else if (c == '?') {
      Get();
      ProcessingInstruction(line, column);
    } else if (c == '!') {
      Get();
      if (Peek() == '-') {
        Comment();
      } else if (Peek() == '[') {
        // A CDATA section is character data, which may stand only inside the root.
        if (open_.empty()) {
          Fail(GeoReason::kXmlSyntax);
        } else if (Expect("[CDATA[")) {
          CData();
        }
      } else if (Peek() == 'D') {
        // Since no document type is accepted, no entity can be defined, and a reference stands for
        // exactly one character.
        if (Expect("DOCTYPE")) FailAt(GeoReason::kXmlDoctype, line, column);
      } else {
        Get();
        Fail(GeoReason::kXmlSyntax);
      }
    } else {
      StartTag(line, column);
    }
  }

  void Comment() {
    if (!Expect("--")) return;
    int dashes = 0;
    for (;;) {
      char32_t c;
      if (!GetChar(&c)) return;
      if (c == '-') {
        ++dashes;
      } else if (c == '>' && dashes >= 2) {
        if (dashes > 2) Fail(GeoReason::kXmlSyntax);  // "--->"
        return;
      } else {
        if (dashes >= 2) {
          Fail(GeoReason::kXmlSyntax);  // "--" inside a comment
          return;
        }
        dashes = 0;
      }
    }
  }

  void ProcessingInstruction(uint32_t line, uint32_t column) {
    std::string target;
    if (!ReadName(&target)) return;
    // Setting bit 0x20 folds ASCII letters to lower case, so "XML" and "Xml" are caught as well.
    if (target.size() == 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' &&
        (target[2] | 0x20) == 'l') {
      FailAt(GeoReason::kXmlSyntax, line, column);  // the declaration, but not at the start
      return;
    }
    if (Peek() == '?') {
      Get();
      Expect(">");
      return;
    }
    if (!IsBlank(Peek())) {
      if (Peek() < 0) {
        Truncated();
      } else {
        Get();
        Fail(GeoReason::kXmlSyntax);
      }
      return;
    }
    bool question = false;
    for (;;) {
      char32_t c;
      if (!GetChar(&c)) return;
      if (question && c == '>') return;
      question = c == '?';
    }
  }

  void CData() {
    int brackets = 0;
    for (;;) {
      char32_t c;
      if (!GetChar(&c)) return;
      // Brackets are counted and held back until the next character shows whether they close the
      // section. With "a]]]>" three are pending at the '>', so one is kept and the text is "a]".
      if (c == '>' && brackets >= 2) {
        // The brackets beyond the closing two were text.
        for (int k = 2; k < brackets; ++k) KeepText(']');
        return;
      }
      if (c == ']') {
        ++brackets;
        continue;
      }
      for (int k = 0; k < brackets; ++k) KeepText(']');
      brackets = 0;
      KeepText(c);
    }
  }

  // A run of text inside an element, up to the next '<' or the end.
  void Text() {
    int brackets = 0;  // "]]>" may not stand in text
    for (;;) {
      const int next = Peek();
      if (next < 0 || next == '<') return;
      char32_t c;
      if (next == '&') {
        Get();
        if (!ReadReference(&c)) return;
        // A reference breaks the run of brackets, so "]]&gt;" is accepted where a literal "]]>" is
        // not.
        brackets = 0;
      } else {
        if (!GetChar(&c)) return;
        if (c == '>' && brackets >= 2) {
          Fail(GeoReason::kXmlSyntax);
          return;
        }
        brackets = c == ']' ? brackets + 1 : 0;
      }
      KeepText(c);
    }
  }

  void KeepText(char32_t c) {
    // Only text directly inside the first name of a point is kept. An element nested in the name
    // has the role kOther, so its text is dropped.
    if (open_.empty() || open_.back().role != Role::kName || nameTaken_) return;
    // A name longer than the limit keeps its first characters.
    if (point_.name.size() + 4 <= GpxReader::kMaxName) AppendUtf8(c, &point_.name);
  }

  // The namespace of a prefix ("" the default) as declared in force.
  bool Resolve(std::string_view prefix, Space* space) {
    // Goes backwards to find the innermost declaration first.
    for (size_t i = bindings_.size(); i-- > 0;) {
      if (bindings_[i].prefix == prefix) {
        *space = bindings_[i].space;
        return true;
      }
    }
    *space = Space::kNone;
    return prefix.empty();  // no default declared: no namespace
  }

  void StartTag(uint32_t line, uint32_t column) {
    std::string name;
    if (!ReadName(&name)) return;
    attributes_.clear();
    bool empty = false;
    for (;;) {
      // Noted before the blanks are skipped, because an attribute must be separated from what
      // precedes it, while '>' and '/' need no blank.
      const bool blank = IsBlank(Peek());
      SkipBlanks();
      const int c = Peek();
      if (c < 0) {
        Truncated();
        return;
      }
      if (c == '>') {
        Get();
        break;
      }
      if (c == '/') {
        Get();
        if (!Expect(">")) return;
        empty = true;
        break;
      }
      if (!blank) {
        Get();
        Fail(GeoReason::kXmlSyntax);
        return;
      }
      const uint32_t attributeLine = line_, attributeColumn = column_ + 1;
      Attribute attribute;
      if (!ReadName(&attribute.name)) return;
      SkipBlanks();
      if (!Expect("=")) return;
      SkipBlanks();
      // A view into attribute.name, valid only until the attribute is moved into the list below.
      const std::string_view n = attribute.name;
      const bool keep = n == "lat" || n == "lon" || n == "xmlns" || n.substr(0, 6) == "xmlns:";
      if (!ReadValue(keep, &attribute.value)) return;
      // Names are compared as written. The scan is linear for each attribute, which kMaxAttributes
      // keeps small.
      for (const Attribute& other : attributes_) {
        if (other.name == attribute.name) {
          FailAt(GeoReason::kXmlSyntax, attributeLine, attributeColumn);
          return;
        }
      }
      if (attributes_.size() == kMaxAttributes) {
        FailAt(GeoReason::kXmlTooLong, attributeLine, attributeColumn);
        return;
      }
      attributes_.push_back(std::move(attribute));
    }
    if (rootSeen_ && open_.empty()) {
      FailAt(GeoReason::kXmlSyntax, line, column);  // a second root
      return;
    }
    // Checked before the push, so exactly kMaxDepth elements may be open at once.
    if (open_.size() == GpxReader::kMaxDepth) {
      FailAt(GeoReason::kXmlTooDeep, line, column);
      return;
    }

    // Namespaces declared here hold for this element and those inside it.
    const size_t bindingsBefore = bindings_.size();
    // All declarations are taken in before any prefix is looked up, since a tag may use a prefix
    // it declares itself: a root named g:gpx usually carries xmlns:g.
    for (const Attribute& a : attributes_) {
      std::string_view prefix;
      if (a.name == "xmlns") {
        prefix = "";
      } else if (a.name.compare(0, 6, "xmlns:") == 0) {
        prefix = std::string_view(a.name).substr(6);
        // A prefix may not be undeclared, nor named xmlns.
        if (a.value.empty() || prefix == "xmlns" || prefix.find(':') != std::string_view::npos) {
          FailAt(GeoReason::kXmlSyntax, line, column);
          return;
        }
      } else {
        continue;
      }
      if (bindings_.size() == kMaxBindings) {
        FailAt(GeoReason::kXmlTooLong, line, column);
        return;
      }
      bindings_.push_back({std::string(prefix), SpaceOf(a.value)});
    }
    // Every prefix must be declared (xml and xmlns are built in).
    for (const Attribute& a : attributes_) {
      const size_t colon = a.name.find(':');
      if (colon == std::string::npos) continue;
      const std::string_view prefix = std::string_view(a.name).substr(0, colon);
      Space ignored;
      if (prefix != "xml" && prefix != "xmlns" && !Resolve(prefix, &ignored)) {
        FailAt(GeoReason::kXmlSyntax, line, column);
        return;
      }
    }
    const size_t colon = name.find(':');
    const std::string_view prefix =
        colon == std::string::npos ? std::string_view() : std::string_view(name).substr(0, colon);
    const std::string_view local =
        colon == std::string::npos ? std::string_view(name) : std::string_view(name).substr(colon + 1);
    Space space;
    if (!Resolve(prefix, &space) && prefix != "xml") {
      FailAt(GeoReason::kXmlSyntax, line, column);
      return;
    }
    // No namespace counts as GPX. The prefix xml needs its own test because Resolve leaves kNone
    // for it when it is not declared.
    const bool gpx = space != Space::kOther && prefix != "xml";

    const Role parent = open_.empty() ? Role::kOther : open_.back().role;
    Role role = Role::kOther;
    GpxPoint::Kind kind = GpxPoint::Kind::kTrack;
    if (!rootSeen_) {
      if (!gpx || local != "gpx") {
        FailAt(GeoReason::kGpxNotGpx, line, column);
        return;
      }
      role = Role::kGpx;
      rootSeen_ = true;
    } else if (gpx) {
      // A role is given only under the right parent, so a trkpt inside an extension or any other
      // kOther element stays kOther, and so does everything below it.
      if (parent == Role::kGpx && local == "trk") role = Role::kTrk;
      if (parent == Role::kGpx && local == "rte") role = Role::kRte;
      if (parent == Role::kTrk && local == "trkseg") role = Role::kTrkseg;
      // Counted when the element opens, even if it proves empty. A track of two segments followed
      // by a route gives 1, 2 and 3, so consecutive points belong together exactly when kind and
      // segment agree; waypoints carry 0.
      if (role == Role::kRte || role == Role::kTrkseg) ++segments_;
      if (parent == Role::kPoint && local == "name") role = Role::kName;
      if ((parent == Role::kGpx && local == "wpt") || (parent == Role::kRte && local == "rtept") ||
          (parent == Role::kTrkseg && local == "trkpt")) {
        role = Role::kPoint;
        kind = parent == Role::kGpx   ? GpxPoint::Kind::kWaypoint
               : parent == Role::kRte ? GpxPoint::Kind::kRoute
                                      : GpxPoint::Kind::kTrack;
      }
    }
    if (role == Role::kPoint) {
      // One point_ is enough because a point's parent is the root, a route or a track segment, so
      // points never nest. The reset also clears the name left by an earlier point.
      point_ = GpxPoint{};
      point_.kind = kind;
      point_.segment = kind == GpxPoint::Kind::kWaypoint ? 0 : segments_;
      point_.line = line;
      point_.column = column;
      nameTaken_ = false;
      const std::string* lat = nullptr;
      const std::string* lon = nullptr;
      for (const Attribute& a : attributes_) {
        if (a.name == "lat") lat = &a.value;
        if (a.name == "lon") lon = &a.value;
      }
      if (!lat || !lon || !ReadDegrees(*lat, 90.0, &point_.latitude) ||
          !ReadDegrees(*lon, 180.0, &point_.longitude)) {
        FailAt(GeoReason::kGpxCoordinate, line, column);
        return;
      }
    }
    // prefix and local are views into name and must not be used after this move.
    open_.push_back({std::move(name), role, bindingsBefore});
    // An empty-element tag takes the same way out as an end tag, so a point without content is
    // handed out too, with an empty name.
    if (empty) Close();
  }

  void EndTag(uint32_t line, uint32_t column) {
    std::string name;
    if (!ReadName(&name)) return;
    SkipBlanks();
    if (!Expect(">")) return;
    // Compares the names as written, prefix included. An end tag with nothing open is reported in
    // the same way.
    if (open_.empty() || open_.back().name != name) {
      FailAt(GeoReason::kXmlMismatchedTag, line, column);
      return;
    }
    Close();
  }

  void Close() {
    const Open& top = open_.back();
    // Set when the first name closes, even if it was empty, so a second name in the same point
    // adds nothing.
    if (top.role == Role::kName) nameTaken_ = true;
    if (top.role == Role::kPoint) ready_ = true;
    // top refers to the last entry of open_, so everything needed from it must be read before the
    // pop.
    bindings_.resize(top.bindings);
    open_.pop_back();
  }

  // The source.
  std::string_view memory_;
  bool memoryTaken_ = false;
  bool fromFile_ = false;
  platform::File file_;
  std::vector<char> buffer_;
  bool endOfFile_ = false;
  const char* data_ = nullptr;
  size_t pos_ = 0, end_ = 0;
  uint32_t line_ = 0, column_ = 0;
  bool lineStart_ = true, lastCR_ = false;

  // The document.
  bool started_ = false, rootSeen_ = false, finished_ = false;
  std::vector<Open> open_;
  std::vector<Binding> bindings_;
  std::vector<Attribute> attributes_;
  GpxPoint point_;
  bool nameTaken_ = false;
  bool ready_ = false;
  // Points handed out by Next, not points opened; Step uses it to tell a document without points.
  uint64_t points_ = 0;
  uint32_t segments_ = 0;  // track segments and routes begun so far
  GeoStatus status_;
};

GpxReader::GpxReader(std::string_view text) : parser_(std::make_unique<Parser>(text)) {}
GpxReader::GpxReader(const char* path) : parser_(std::make_unique<Parser>(path)) {}
// Defined here, where Parser is a complete type, as the unique_ptr needs that to destroy it.
GpxReader::~GpxReader() = default;
bool GpxReader::Next(GpxPoint* point) { return parser_->Next(point); }
const GeoStatus& GpxReader::status() const { return parser_->status(); }

}  // namespace geo
