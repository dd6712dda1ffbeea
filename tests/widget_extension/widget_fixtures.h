#pragma once
// Payloads as the application's widget feed writes them, and a temporary app group.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tavirol::widget::test {

// Three words in the feed's format (compact, keys sorted, absolute paths for the files);
// `container` is the group folder the paths point into.
inline QByteArray feedPayload(const QString& container, int intervalSeconds = 300) {
    const QString pictures = container + QStringLiteral("/home_widget_pictures/");
    const QString sounds = container + QStringLiteral("/home_widget_sounds/");
    return QStringLiteral(
               R"({"settings":{"intervalSeconds":%1},"words":[)"
               R"({"id":11,"picture":"%2p_0a1b2c3d.png","prefix":"der","sound":"%3s_0a1b2c3d.mp3","text":"Hund","transcription":"hʊnt","translation":"dog"},)"
               R"({"id":12,"picture":null,"prefix":"","sound":null,"text":"Katze","transcription":null,"translation":"cat"},)"
               R"({"id":13,"picture":null,"prefix":"das","sound":"%3s_99999999.mp3","text":"Pferd","transcription":"pfeːɐ̯t","translation":"horse"}]})")
        .arg(intervalSeconds)
        .arg(pictures, sounds)
        .toUtf8();
}

// A group folder with the picture and the sound of the first word of feedPayload.
class TempGroup {
public:
    TempGroup() {
        EXPECT_TRUE(dir_.isValid());
        QDir(path()).mkpath(QStringLiteral("home_widget_pictures"));
        QDir(path()).mkpath(QStringLiteral("home_widget_sounds"));
    }
    QString path() const { return dir_.path(); }
    QString file(const QString& relative) const { return dir_.filePath(relative); }

    void writeFile(const QString& relative, const QByteArray& bytes) const {
        QFile out(file(relative));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    QByteArray readFile(const QString& relative) const {
        QFile in(file(relative));
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }
    // A 240 x 240 picture like the feed's, and a sound file.
    void addWordFiles() const {
        QImage picture(240, 240, QImage::Format_ARGB32);
        picture.fill(QColor(QStringLiteral("#F4C27A")));
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(QStringLiteral("#8A4B22")));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(120, 130), 70, 60);
        painter.drawEllipse(QPointF(60, 70), 26, 40);
        painter.drawEllipse(QPointF(180, 70), 26, 40);
        painter.end();
        ASSERT_TRUE(picture.save(file(QStringLiteral("home_widget_pictures/p_0a1b2c3d.png")), "PNG"));
        writeFile(QStringLiteral("home_widget_sounds/s_0a1b2c3d.mp3"), QByteArray("ID3 not really a sound"));
    }
    // defaults.json as the application's receiver writes it.
    void writeDefaults(const QJsonObject& defaults) const {
        writeFile(QStringLiteral("defaults.json"), QJsonDocument(defaults).toJson(QJsonDocument::Compact));
    }
    QJsonObject readDefaults() const { return QJsonDocument::fromJson(readFile(QStringLiteral("defaults.json"))).object(); }

private:
    QTemporaryDir dir_;
};

}  // namespace tavirol::widget::test
