#pragma once
// Windows initialization files ("private profiles") read and written over
// their Shift_JIS bytes, the way GetPrivateProfileString and
// WritePrivateProfileString treat them.
//
// Reading
// - CR LF, a lone CR and a lone LF each end a line; blank lines are ignored.
// - Every line is trimmed of blanks (space, tab, CR, LF, VT, FF).
// - A line whose first character is "[" and that holds a "]" later is a
//   section header: the name runs up to the last "]" and is trimmed; text
//   after that "]" is ignored. A "[" line without "]" is an ordinary line.
//   Brackets are found character by character, so a "[" or "]" that is the
//   trail byte of a double-byte character never counts.
// - A key line is split at its first "="; key and value are trimmed. A line
//   without "=" has no value. There are no inline comments.
// - Names match without regard to case (full Unicode case folding, so
//   full-width letters fold too). The looked-up names are trimmed as well.
// - The first matching section wins and only its keys are searched; within
//   it the first matching key wins. Lines before the first header belong to
//   no section.
// - A value that begins and ends with the same quote (' or ") of length 2 or
//   more loses both quotes. The value ends at its first NUL byte.
// - The value is cut to bufferSize - 1 bytes without leaving half of a
//   double-byte character; bufferSize WholeValue reads it whole.
// - Missing file, section or key: the default with its trailing blanks
//   removed. A path that is not a regular file reads as missing.
//
// Writing
// - An existing key keeps its line: the line becomes the stored key name (as
//   it was spelt in the file) + "=" + value; every other byte of the file
//   stays as it was.
// - A new key goes after the last non-blank line of the first matching
//   section; a new section goes at the end of the file, with no blank line
//   before it; a missing file is created ("[App]\r\nkey=value\r\n").
//   New lines end in CR LF.
// - Input that could not be read back as written and would damage other
//   entries is refused or cut, never written as it stands:
//   * a section name that is empty or holds a line break or NUL: refused;
//   * a key that is empty, holds "=", a line break or NUL, or begins with
//     "[": refused (such a key would read back as another key or as a
//     section header);
//   * a new section or a new key whose last character is an undecodable
//     byte (Codec's escape): refused. A lone lead byte there would pair with
//     the "]" written after it, and the header would turn into an ordinary
//     line, its keys falling to the section above.
//   * a value is cut before its first CR, LF or NUL (a later read would see
//     no more than that anyway, and the rest would become entries of its own).
//   Names are trimmed before writing, as the reader trims them.
// - The file is replaced atomically (SafeWrite): another program never sees
//   half a file, and a failed write leaves the file as it was.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace PrivateProfile {

constexpr int DefaultBufferSize = 256;
// As a buffer size: no limit, the whole value.
constexpr int WholeValue = 0;

// The parsed form of one file, edited in memory; bytes() gives the file back.
class Document
{
public:
    Document() = default;
    explicit Document(const QByteArray &bytes);

    // False when the section or key is missing; *value receives the value.
    bool lookup(const QString &section, const QString &key, QString *value,
                int bufferSize = DefaultBufferSize) const;
    QString getString(const QString &section, const QString &key, const QString &defaultValue,
                      int bufferSize = DefaultBufferSize) const;

    // False (document unchanged) when the names are refused, see above.
    bool setString(const QString &section, const QString &key, const QString &value);

    bool hasSection(const QString &section) const;
    // Names of the sections in file order, duplicates included.
    QStringList sectionNames() const;
    QByteArray bytes() const;

private:
    struct Line
    {
        QByteArray text;   // without its line end
        QByteArray eol;    // "\r\n", "\r", "\n" or "" for a last line without one
    };
    struct Section
    {
        Line header;
        QList<Line> lines;
        QHash<QString, int> keys;   // folded key -> index of its first line
        int lastNonBlank = -1;      // index in lines, -1: only the header
    };
    void addLine(Line line);
    const Section *findSection(const QString &folded) const;

    QList<Line> m_preamble;
    QList<Section> m_sections;
    QHash<QString, int> m_sectionIndex;   // folded name -> first section
};

// The file's bytes; false (and empty) when there is no regular file at path.
bool readFile(const QString &path, QByteArray *bytes);

QString getString(const QString &section, const QString &key, const QString &defaultValue,
                  const QString &path, int bufferSize = DefaultBufferSize);

// One key written; false when the names are refused or the file could not
// be written (error then says why; the file is unchanged).
bool writeString(const QString &section, const QString &key, const QString &value,
                 const QString &path, QString *error = nullptr);

// A whole edited document written in one atomic replacement. Nothing is
// written when the bytes equal the file's.
bool writeDocument(const Document &doc, const QString &path, QString *error = nullptr);

// Name normalisation used for matching: what the name reads back as after a
// round trip through the file, trimmed and case-folded.
QString foldName(const QString &name);

// The first at most maxBytes bytes of a Shift_JIS byte string, never ending
// in the lead byte of a double-byte character.
QByteArray cutBytes(const QByteArray &sjis, int maxBytes);
// Length of the Shift_JIS character that starts at i (1 or 2).
int charLength(const QByteArray &sjis, qsizetype i);

}
