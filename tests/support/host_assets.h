#pragma once
// The host's assets as they ship, linked into a folder of the test's own, with an environment
// file that points every address at one local backend.
#include "support/build_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace tavirol::test {

inline void writeHostAssets(const QString& folder, const QString& backendBase) {
    const QDir shipped(hostAssetsDir());
    QDir().mkpath(folder);
    for (const QFileInfo& entry : shipped.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (entry.fileName() == QStringLiteral(".env")) continue;
        ASSERT_TRUE(QFile::link(entry.absoluteFilePath(), folder + QLatin1Char('/') + entry.fileName()));
    }
    QFile env(folder + QStringLiteral("/.env"));
    ASSERT_TRUE(env.open(QIODevice::WriteOnly));
    env.write(QStringLiteral("API_URL=%1\nAPI_ANON_KEY=anon-key\nTAVIROL_API_URL=%1\nPRIVACY_POLICY_URL=%1/privacy\n"
                             "TOS_URL=%1/terms\nSHARE_LINK_DOMAIN=tavirol.link\nWEB_SITE_URL=http://127.0.0.1:1\n")
                  .arg(backendBase)
                  .toUtf8());
}

}  // namespace tavirol::test
