// One key written into any initialization file. A write the writer accepts
// reads back as written (as far as the format holds it: blanks at the ends
// and one pair of quotes are the reader's to drop, a value ends at a line
// break); every other entry reads as before. A write the writer refuses
// leaves the file byte for byte as it was.
//
// Input: three length bytes (section, key, value), a flags byte, the three
// names, then the file's bytes. Flags: bit 0, the names are UTF-8 text
// (reaching characters Shift_JIS cannot hold) rather than Shift_JIS bytes;
// bit 1, there is no file.
#include "platform/Codec.h"
#include "platform/PrivateProfile.h"
#include "fuzz/check.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QList>
#include <QPair>
#include <QStringList>

#include <cstdint>
#include <unistd.h>

namespace {

QString g_file;
constexpr int Unlimited = 1 << 20;
const QString Absent = QStringLiteral("\x01absent");

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// What a reader sees of the value once written.
QString expectedValue(const QString &value)
{
    QByteArray v = Codec::encode(value);
    for (qsizetype i = 0; i < v.size(); ++i) {
        if (v[i] == '\r' || v[i] == '\n' || v[i] == '\0') {
            v.truncate(i);
            break;
        }
    }
    while (!v.isEmpty() && isBlank(v.front()))
        v.remove(0, 1);
    while (!v.isEmpty() && isBlank(v.back()))
        v.chop(1);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return Codec::decode(v);
}

// Lookups that could notice a change to anything but the entry written: each
// key line with the header above it, each section with the written key, each
// key with the written section. Names are taken byte-wise as well as the
// reader takes them, so that a header or key the reader sees otherwise is
// asked for too.
QList<QPair<QString, QString>> neighbours(const QByteArray &bytes, const PrivateProfile::Document &doc,
                                          const QString &section, const QString &key)
{
    QStringList sections = doc.sectionNames().mid(0, 16), keys;
    QList<QPair<QString, QString>> pairs;
    QString current;
    for (const QByteArray &raw : bytes.split('\n')) {
        for (const QByteArray &line : raw.split('\r')) {
            const QByteArray t = line.trimmed();
            if (t.startsWith('[')) {
                const qsizetype close = t.lastIndexOf(']');
                current = Codec::decode(t.mid(1, close > 0 ? close - 1 : -1));
                sections.append(current);
            }
            const qsizetype eq = t.indexOf('=');
            if (eq > 0) {
                keys.append(Codec::decode(t.left(eq)));
                pairs.append({current, keys.last()});
            }
            if (pairs.size() > 64)
                break;
        }
    }
    for (const QString &s : sections)
        pairs.append({s, key});
    for (const QString &k : keys)
        pairs.append({section, k});
    return pairs;
}

QByteArray readAll(bool *exists)
{
    QFile f(g_file);
    *exists = f.open(QIODevice::ReadOnly);
    return *exists ? f.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Every write ends in fsync: fuzz/run.sh gives a folder on a memory file
    // system where it can.
    const QString base = qEnvironmentVariable("QUILLON_FUZZ_SCRATCH", QDir::tempPath());
    const QString dir = base + QStringLiteral("/fuzz_privateprofile.%1").arg(::getpid());
    QDir().mkpath(dir);
    g_file = dir + QStringLiteral("/Tagprop.dat");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    const auto *bytes = reinterpret_cast<const char *>(data);
    size_t at = 4;
    auto take = [&](size_t n) {
        n = std::min(n, size - at);
        const QByteArray b(bytes + at, qsizetype(n));
        at += n;
        return b;
    };
    const bool utf8 = data[3] & 1;
    const bool noFile = data[3] & 2;
    auto text = [utf8](const QByteArray &b) { return utf8 ? QString::fromUtf8(b) : Codec::decode(b); };
    const QString section = text(take(data[0]));
    const QString key = text(take(data[1]));
    const QString value = text(take(data[2]));
    const QByteArray old(bytes + at, qsizetype(size - at));

    QFile::remove(g_file);
    if (!noFile) {
        QFile f(g_file);
        CHECK(f.open(QIODevice::WriteOnly) && f.write(old) == old.size());
    }
    const PrivateProfile::Document before(noFile ? QByteArray() : old);

    const bool written = PrivateProfile::writeString(section, key, value, g_file);
    bool exists = false;
    const QByteArray now = readAll(&exists);
    if (!written) {
        CHECK(exists == !noFile);
        CHECK(now == (noFile ? QByteArray() : old));
        return 0;
    }
    const PrivateProfile::Document after(now);
    CHECK(after.getString(section, key, Absent, Unlimited) == expectedValue(value));

    const QString writtenSection = PrivateProfile::foldName(section);
    const QString writtenKey = PrivateProfile::foldName(key);
    for (const auto &[s, k] : neighbours(old, before, section, key)) {
        if (PrivateProfile::foldName(s) == writtenSection && PrivateProfile::foldName(k) == writtenKey)
            continue;
        CHECK(after.getString(s, k, Absent, Unlimited) == before.getString(s, k, Absent, Unlimited));
    }
    return 0;
}
