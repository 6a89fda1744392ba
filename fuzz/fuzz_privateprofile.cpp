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

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#define CHECK(cond)                                                                                      \
    do {                                                                                                 \
        if (!(cond)) {                                                                                   \
            std::fprintf(stderr, "check failed: %s (line %d)\n", #cond, __LINE__);                        \
            std::abort();                                                                                \
        }                                                                                                \
    } while (false)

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

// Every name the file could be asked for: what stands between "[" and "]"
// and before "=" on each line, taken byte-wise so that it also catches names
// the reader sees differently.
void candidates(const QByteArray &bytes, QStringList *sections, QStringList *keys)
{
    for (const QByteArray &raw : bytes.split('\n')) {
        for (const QByteArray &line : raw.split('\r')) {
            const QByteArray t = line.trimmed();
            if (t.startsWith('[')) {
                const qsizetype close = t.lastIndexOf(']');
                sections->append(Codec::decode(t.mid(1, close > 0 ? close - 1 : -1)));
            }
            const qsizetype eq = t.indexOf('=');
            if (eq > 0)
                keys->append(Codec::decode(t.left(eq)));
            if (sections->size() > 24 || keys->size() > 24)
                return;
        }
    }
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
    // Every write ends in fsync: keep the file on a memory file system.
    const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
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

    QStringList sections{section}, keys{key};
    candidates(old, &sections, &keys);
    sections += before.sectionNames().mid(0, 24);
    const QString writtenSection = PrivateProfile::foldName(section);
    const QString writtenKey = PrivateProfile::foldName(key);
    for (const QString &s : sections) {
        const bool sameSection = PrivateProfile::foldName(s) == writtenSection;
        for (const QString &k : keys) {
            if (sameSection && PrivateProfile::foldName(k) == writtenKey)
                continue;
            CHECK(after.getString(s, k, Absent, Unlimited) == before.getString(s, k, Absent, Unlimited));
        }
    }
    return 0;
}
