#include "app/Profile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QVariant>
#include <utility>

#include "platform/File.h"

// The store is an INI file that this class reads and writes itself.
// QSettings would serve, but on a full disk it reports a write cut short as
// success and leaves the settings file truncated; here the new file is put in
// place through the core's atomic replace, so a failed write leaves the
// earlier settings whole. The layout is the common INI one:
//   [Section]
//   Entry=value
// Values are UTF-8 text. A value is written in double quotes when it begins or
// ends with a blank; backslash, double quote, tab, CR and LF are written as
// \\, \", \t, \r and \n. On reading, a backslash before any other
// character stays as it is, so a hand-written "C:\maps\" reads as typed.
namespace {

QByteArray EncodeValue(const QString& value) {
  QByteArray out;
  for (const char c : value.toUtf8()) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      default:
        out += c;
    }
  }
  const bool blankAtEdge = !value.isEmpty() && (value.front().isSpace() || value.back().isSpace());
  return blankAtEdge ? '"' + out + '"' : out;
}

// What an escape stands for, or 0 for a backslash that is kept as it is.
char Unescaped(char c) {
  switch (c) {
    case '\\':
      return '\\';
    case '"':
      return '"';
    case 't':
      return '\t';
    case 'r':
      return '\r';
    case 'n':
      return '\n';
    default:
      return 0;
  }
}

QString DecodeValue(QByteArray raw) {
  raw = raw.trimmed();
  if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"') raw = raw.mid(1, raw.size() - 2);
  QByteArray out;
  for (qsizetype i = 0; i < raw.size(); ++i) {
    const char meaning = (raw[i] == '\\' && i + 1 < raw.size()) ? Unescaped(raw[i + 1]) : 0;
    if (meaning != 0) {
      out += meaning;
      ++i;
    } else {
      out += raw[i];
    }
  }
  return QString::fromUtf8(out);
}

// The file's lines, without their line ends; false when it exists but cannot
// be read (so a write never replaces what it could not see).
bool ReadLines(const QString& path, QList<QByteArray>* lines) {
  QFile file(path);
  if (!file.exists()) return true;
  if (!file.open(QIODevice::ReadOnly)) return false;
  QByteArray all = file.readAll();
  if (file.error() != QFileDevice::NoError) return false;
  if (all.startsWith("\xEF\xBB\xBF")) all.remove(0, 3);  // a byte-order mark from an editor
  *lines = all.split('\n');
  if (!lines->isEmpty() && lines->back().isEmpty()) lines->removeLast();
  for (QByteArray& line : *lines) {
    if (line.endsWith('\r')) line.chop(1);
  }
  return true;
}

bool IsSectionLine(const QByteArray& line) {
  const QByteArray t = line.trimmed();
  return t.startsWith('[') && t.endsWith(']');
}

bool IsSection(const QByteArray& line, const QByteArray& section) {
  const QByteArray t = line.trimmed();
  return IsSectionLine(t) && t.mid(1, t.size() - 2).trimmed() == section;
}

// The entry's key, when the line is "key=value" (comments have none).
bool EntryKey(const QByteArray& line, QByteArray* key) {
  const QByteArray t = line.trimmed();
  if (t.isEmpty() || t.startsWith(';') || t.startsWith('#')) return false;
  const qsizetype eq = t.indexOf('=');
  if (eq <= 0) return false;
  *key = t.left(eq).trimmed();
  return true;
}

// Where the entry's line is (or -1), and the end of its section's entries
// (or -1 when the section is absent).
void Locate(const QList<QByteArray>& lines, const QByteArray& section, const QByteArray& entry,
            qsizetype* entryLine, qsizetype* sectionEnd) {
  *entryLine = -1;
  *sectionEnd = -1;
  bool inside = false;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (IsSectionLine(lines[i])) {
      inside = IsSection(lines[i], section);
      if (inside) *sectionEnd = i + 1;
      continue;
    }
    if (!inside) continue;
    QByteArray key;
    if (EntryKey(lines[i], &key)) {
      *sectionEnd = i + 1;
      if (key == entry && *entryLine < 0) *entryLine = i;
    }
  }
}

}  // namespace

CProfile::CProfile(QString location) : m_strLocation(std::move(location)) {}

std::string CProfile::GetProfileString(const char* pszSection, const char* pszEntry,
                                       std::string_view def) const {
  const QVariant value = Read(pszSection, pszEntry);
  if (value.typeId() != QMetaType::QString) return std::string(def);
  return value.toString().toUtf8().toStdString();
}

int32_t CProfile::GetProfileInt(const char* pszSection, const char* pszEntry, int32_t def) const {
  const QVariant value = Read(pszSection, pszEntry);
  switch (value.typeId()) {
    case QMetaType::QString: {
      // An INI file holds the signed decimal text.
      bool ok = false;
      const int n = value.toString().toInt(&ok, 10);
      return ok ? n : def;
    }
    default:
      return def;
  }
}

bool CProfile::WriteProfileString(const char* pszSection, const char* pszEntry,
                                  std::string_view value) {
  return Write(pszSection, pszEntry,
               QVariant(QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()))));
}

bool CProfile::WriteProfileInt(const char* pszSection, const char* pszEntry, int32_t value) {
  return Write(pszSection, pszEntry, QVariant(int{value}));
}

QVariant CProfile::Read(const char* pszSection, const char* pszEntry) const {
  QList<QByteArray> lines;
  if (!ReadLines(m_strLocation, &lines)) return {};
  qsizetype entryLine = -1, sectionEnd = -1;
  Locate(lines, pszSection, pszEntry, &entryLine, &sectionEnd);
  if (entryLine < 0) return {};
  const QByteArray& line = lines[entryLine];
  return DecodeValue(line.mid(line.indexOf('=') + 1));
}

bool CProfile::Write(const char* pszSection, const char* pszEntry, const QVariant& value) {
  QList<QByteArray> lines;
  if (!ReadLines(m_strLocation, &lines)) return false;
  const QByteArray entry = QByteArray(pszEntry) + '=' +
                           (value.typeId() == QMetaType::Int ? QByteArray::number(value.toInt())
                                                             : EncodeValue(value.toString()));
  qsizetype entryLine = -1, sectionEnd = -1;
  Locate(lines, pszSection, pszEntry, &entryLine, &sectionEnd);
  if (entryLine >= 0) {
    lines[entryLine] = entry;
  } else if (sectionEnd >= 0) {
    lines.insert(sectionEnd, entry);
  } else {
    if (!lines.isEmpty() && !lines.back().trimmed().isEmpty()) lines.append(QByteArray());
    lines.append('[' + QByteArray(pszSection) + ']');
    lines.append(entry);
  }
  QByteArray content = lines.join('\n');
  content += '\n';
  // The per-user folder may not exist yet on a first run.
  if (!QDir().mkpath(QFileInfo(m_strLocation).absolutePath())) return false;
  const platform::ConstBytes part{content.constData(), static_cast<size_t>(content.size())};
  return platform::ReplaceFile(QFile::encodeName(m_strLocation).constData(), {&part, 1});
}
