#pragma once
// The five assistance dictionaries on disk, shared by Quillon and Lexmend.
//
// Dictionary n (1-5) is three Shift_JIS files in the program folder:
//   tag file        "\\Tag<n>.dat"      one tag entry per line
//   attribute file  "\\Tagprop<n>.dat"  initialization file, a section per tag
//   value file      "\\PrpValue<n>.dat" initialization file, a section per attribute
// Section layout: "mem" = count, "1" .. count = entries; section "main",
// key "propsstr" = the name list (".A.B": sections that hold lists).
//
// Reading never creates or changes a file; a missing file, section or key is
// a value (Quillon's "no ent", Lexmend's ""), not an error. Every write
// replaces its file atomically, so the other program never reads half a
// file, and a failed write leaves the file as it was.
#include <QString>
#include <QStringList>

namespace DictFiles {

// Which program's initialization reader: they differ only in what a missing
// file, section or key reads as.
enum class Reader {
    Quillon,   // "no ent"
    Lexmend,   // ""
};

inline QString noEnt() { return QStringLiteral("no ent"); }

// Values are read whole. A name list soon outgrows 255 bytes, and an entry
// may too: a cut read would hide names from Quillon, and Lexmend would write
// the cut text back.

// Count entries beyond this are never read: a list control holds no more,
// and a damaged "mem" of 100000 or 1e9 must not stall or exhaust memory.
constexpr int MaxEntries = 32767;

// File names with their leading backslash ("\\Tag1.dat"); "" for mode 0 and
// for any mode outside 1-5.
QString tagFileName(int mode);
QString attributeFileName(int mode);
QString valueFileName(int mode);

// The fifteen file names of the five dictionaries, without the backslash
// ("Tag1.dat", ...).
QStringList allFileNames();

// folder + "/" + name without its leading backslash; an empty name gives the
// folder itself, which reads as no file (Quillon's mode 0).
QString joinFolder(const QString &folder, const QString &name);
inline QString tagFile(const QString &folder, int mode) { return joinFolder(folder, tagFileName(mode)); }
inline QString attributeFile(const QString &folder, int mode) { return joinFolder(folder, attributeFileName(mode)); }
inline QString valueFile(const QString &folder, int mode) { return joinFolder(folder, valueFileName(mode)); }

// One value (whole, up to its first NUL); when there is nothing to read,
// "no ent" for Quillon and "" for Lexmend.
QString IniGetString(const QString &section, const QString &key, const QString &file, Reader reader);
// One value written (see platform/PrivateProfile.h for names it refuses and
// values it cuts at a line break). False when nothing could be written.
bool IniPutString(const QString &section, const QString &key, const QString &value, const QString &file,
                  QString *error = nullptr);

// The lines of a tag file in file order (both programs). CR LF, a lone CR and
// a lone LF end a line; a last line without a line end counts; an empty line
// is an empty entry. Missing file or zero bytes: no entries.
QStringList readTagList(const QString &file);

// The count of a section: whole part of the leading number of its "mem",
// 0 when missing or not positive, at most MaxEntries.
int readSectionCount(const QString &section, const QString &file, Reader reader);
// Entries "1" .. count of a section, read from one snapshot of the file; a
// key missing within the count reads "no ent" (Quillon) or "" (Lexmend).
QStringList readSectionEntries(const QString &section, int count, const QString &file, Reader reader);
// Both of the above: the attribute list of a tag, the value list of an attribute.
QStringList readSectionList(const QString &section, const QString &file, Reader reader);

// The name list ("main" / "propsstr"), whole; "no ent" (Quillon) or ""
// (Lexmend) when missing.
QString readNameList(const QString &file, Reader reader);

// The name-list test: name occurs anywhere in list, ignoring case ("COLOR"
// is found in ".BGCOLOR"). An empty name is found in any non-empty list.
bool nameListContains(const QString &list, const QString &name);

// Lexmend's save of the tag list: the entries in the given order, each
// followed by CR LF. An entry ends before any line break it holds, so it
// stays one line.
bool saveTagList(const QString &file, const QStringList &entries, QString *error = nullptr);

// Lexmend's save of a section list (attribute list of a tag, value list of an
// attribute). nameList is the list held in memory and is updated:
//   1. ". + section" is appended unless nameListContains(nameList, section);
//   2. with no entries, every ". + section" is removed (exact case);
//   3-5. "propsstr", "mem" and "1" .. n are written, in one atomic write.
// Keys above n stay. False when the file could not be written (the file is
// then unchanged; nameList is updated all the same) or the section name is
// refused (empty, holding a line break, or ending in an undecodable byte;
// see platform/PrivateProfile.h).
bool saveSectionList(const QString &file, QString &nameList, const QString &section,
                     const QStringList &entries, QString *error = nullptr);

// Lexmend's case conversion: every line (as readTagList splits them) to upper
// or lower case, written back each followed by CR LF. Characters that do not
// change keep their bytes. Missing file: nothing written, true.
bool convertCase(const QString &file, bool upper, QString *error = nullptr);

}
