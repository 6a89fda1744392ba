#pragma once
// Test fixtures: every test gets its own temporary program folder (a copy of
// data/) and its own configuration folder, so no test touches user files.
#include "core/Context.h"

#include <QTemporaryDir>
#include <memory>

struct TestEnv
{
    TestEnv();
    QTemporaryDir root;
    QString programFolder;     // root/program, a copy of data/
    QString configFile;        // root/config/Quillon/Quillon.conf
    std::unique_ptr<Context> ctx;

    // A new Context over the same folders (a "next start").
    std::unique_ptr<Context> makeContext() const;
    QString path(const QString &rel) const { return root.path() + QLatin1Char('/') + rel; }
};

// Raw file helpers: tests compare bytes, not text.
QByteArray readBytes(const QString &path);
void writeBytes(const QString &path, const QByteArray &bytes);
