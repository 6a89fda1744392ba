#include "platform/SettingsStore.h"

#include "platform/SafeWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>

static qint64 msecs(const timespec &t)
{
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

SettingsStore::SettingsStore(const QString &filePath)
    : m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat))
{
}

SettingsStore::~SettingsStore()
{
    if (m_dirty)
        write(false);
}

QString SettingsStore::defaultPath()
{
    QString base = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/Quillon/Quillon.conf");
}

// We write names lower-cased, so "TagFont" and "tagfont" are one key. A
// section named "General" would collide with QSettings' own root group; none
// is used.
static QString keyPath(const QString &section, const QString &key)
{
    return section.toLower() + QLatin1Char('/') + key.toLower();
}

QString SettingsStore::entryPath(const QString &section, const QString &key) const
{
    const QString own = keyPath(section, key);
    if (m_settings->contains(own))
        return own;
    // An entry written by hand ("[K7Qmain]", "AsistMode=2") in any case; QSettings
    // itself matches names exactly.
    const QStringList groups = m_settings->childGroups();
    for (const QString &g : groups) {
        if (g.compare(section, Qt::CaseInsensitive) != 0)
            continue;
        m_settings->beginGroup(g);
        const QStringList keys = m_settings->childKeys();
        m_settings->endGroup();
        for (const QString &k : keys) {
            if (k.compare(key, Qt::CaseInsensitive) == 0)
                return g + QLatin1Char('/') + k;
        }
    }
    return own;
}

QString SettingsStore::get(const QString &section, const QString &key, const QString &def) const
{
    const QString path = entryPath(section, key);
    const auto written = m_written.constFind(path);
    if (written != m_written.constEnd())
        return *written;
    const QVariant v = m_settings->value(path);
    if (!v.isValid())
        return def;
    // A value holding a comma is returned by QSettings as a list.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

void SettingsStore::put(const QString &section, const QString &key, const QString &value)
{
    const QString path = entryPath(section, key);
    const auto it = m_written.constFind(path);
    const bool same = it != m_written.constEnd() ? *it == value
                                                 : m_settings->value(path).typeId() == QMetaType::QString
                                                       && m_settings->value(path).toString() == value;
    m_written.insert(path, value);
    if (same || m_dirty)
        return;
    m_dirty = true;
    // As QSettings did: the file follows soon, not only at the next sync().
    if (!m_writeLater)
        m_writeLater = std::make_unique<QObject>();
    QTimer::singleShot(0, m_writeLater.get(), [this] {
        if (m_dirty)
            write(true);
    });
}

bool SettingsStore::sync()
{
    if (!m_dirty) {
        m_settings->sync();   // nothing of ours to write: only reads the file again
        return true;
    }
    return write(true);
}

bool SettingsStore::write(bool tell)
{
    // The file as it is now (another program may have changed it), then ours.
    m_settings->sync();
    QHash<QString, QString> entries;
    const QStringList keys = m_settings->allKeys();
    for (const QString &k : keys) {
        const QVariant v = m_settings->value(k);
        entries.insert(k, v.typeId() == QMetaType::QStringList ? v.toStringList().join(QLatin1Char(','))
                                                                 : v.toString());
    }
    for (auto it = m_written.constBegin(); it != m_written.constEnd(); ++it)
        entries.insert(it.key(), it.value());

    const QString file = m_settings->fileName();
    const QByteArray fileName = QFile::encodeName(file);
    struct stat old {};
    const bool existed = ::stat(fileName.constData(), &old) == 0;
    // A folder that cannot be made fails the write with the system's reason.
    QDir().mkpath(QFileInfo(file).absolutePath());
    QString reason;
    if (SafeWrite::writeFile(file, iniBytes(entries), &reason)) {
        // QSettings' cache, shared by every QSettings of this process, sees a
        // changed file only by its size and its time to the millisecond: a
        // rewrite of the same size within the same millisecond would stay
        // unseen, so each version gets a later millisecond than the last.
        struct stat now {};
        if (existed && ::stat(fileName.constData(), &now) == 0 && msecs(now.st_mtim) <= msecs(old.st_mtim)) {
            const qint64 next = msecs(old.st_mtim) + 1;
            const timespec times[2] = {{0, UTIME_OMIT}, {time_t(next / 1000), long(next % 1000) * 1000000}};
            ::utimensat(AT_FDCWD, fileName.constData(), times, 0);
        }
        m_dirty = false;
        m_told = false;
        m_settings->sync();
        return true;
    }
    if (tell && !m_told && onWriteFailure) {
        m_told = true;
        onWriteFailure(file, reason);
    }
    return false;
}

namespace {

// A section or key name as QSettings writes it: letters, digits, "_", "-"
// and "." as they are, "/" (a subgroup) as "\\", anything else as %XX or
// %UXXXX.
void putName(QByteArray &out, QStringView name)
{
    static const char hex[] = "0123456789ABCDEF";
    for (const QChar qc : name) {
        const char16_t c = qc.unicode();
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_'
            || c == u'-' || c == u'.') {
            out += char(c);
        } else if (c == u'/') {
            out += '\\';
        } else if (c <= 0xFF) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        } else {
            out += "%U";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += hex[(c >> shift) & 0xF];
        }
    }
}

bool isHexDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// A value as QSettings writes a text: backslash and quote escaped, controls
// and UTF-16 surrogates as \\x escapes (a hex digit right after one is
// escaped as well, since \\x takes every hex digit that follows), the rest
// as UTF-8; in double quotes when it holds a comma (a list to QSettings), a
// semicolon or "=", or has a blank at either end. A leading "@" is doubled,
// as QSettings reads "@..." as a typed value.
void putValue(QByteArray &out, const QString &value)
{
    QByteArray v;
    if (value.startsWith(QLatin1Char('@')))
        v += '@';
    bool quote = false;
    bool afterHexEscape = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t c = value[i].unicode();
        quote = quote || c == u',' || c == u';' || c == u'=';
        const bool escape = c < 0x20 || c == 0x7F || QChar::isSurrogate(c) || (afterHexEscape && isHexDigit(c));
        afterHexEscape = escape;
        if (escape) {
            v += "\\x" + QByteArray::number(uint(c), 16);
        } else if (c == u'\\' || c == u'"') {
            v += '\\';
            v += char(c);
        } else {
            v += QStringView(value).mid(i, 1).toUtf8();
        }
    }
    quote = quote || v.startsWith(' ') || v.endsWith(' ');
    if (quote)
        out += '"';
    out += v;
    if (quote)
        out += '"';
}

} // namespace

QByteArray SettingsStore::iniBytes(const QHash<QString, QString> &entries)
{
    // Sections in name order, each with its keys in name order.
    QMap<QString, QMap<QString, QString>> sections;
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
        const qsizetype slash = it.key().indexOf(QLatin1Char('/'));
        if (slash < 0)
            sections[QStringLiteral("General")].insert(it.key(), it.value());   // QSettings' root
        else
            sections[it.key().left(slash)].insert(it.key().mid(slash + 1), it.value());
    }
    QByteArray out;
    for (auto s = sections.constBegin(); s != sections.constEnd(); ++s) {
        if (!out.isEmpty())
            out += '\n';
        out += '[';
        putName(out, s.key());
        out += "]\n";
        for (auto k = s->constBegin(); k != s->constEnd(); ++k) {
            putName(out, k.key());
            out += '=';
            putValue(out, k.value());
            out += '\n';
        }
    }
    return out;
}

QString SettingsStore::filePath() const
{
    return m_settings->fileName();
}
