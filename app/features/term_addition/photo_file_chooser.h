#pragma once
// The desktop's picture library: a page that lists the folders and image files of a folder
// (the user's pictures folder first) and answers the chosen file's path. The desktop photo
// picker asks it when the user picks "from your pictures".
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace tavirol {

// Opens the page; the chosen file's path, or none when the user closed it.
QCoro::Task<std::optional<QString>> chooseImageFile();
// The same page listing the files of the given suffixes (lower case, no dot) instead, under
// the title of the translation key.
QCoro::Task<std::optional<QString>> chooseFile(QStringList suffixes, QString titleKey);

class PhotoFileChooserModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString folder READ folder WRITE setFolder NOTIFY changed)
    // [{name, path, isFolder}]: the sub-folders, then the pictures, each by name
    Q_PROPERTY(QVariantList entries READ entries NOTIFY changed)
    Q_PROPERTY(bool canGoUp READ canGoUp NOTIFY changed)
    // The file suffixes shown (lower case); the picture suffixes unless set.
    Q_PROPERTY(QStringList suffixes READ suffixes WRITE setSuffixes NOTIFY changed)
public:
    // The file suffixes shown (lower case).
    static const QStringList& imageSuffixes();

    explicit PhotoFileChooserModel(QObject* parent = nullptr);
    QString folder() const { return folder_; }
    void setFolder(const QString& folder);
    QVariantList entries() const { return entries_; }
    bool canGoUp() const;
    QStringList suffixes() const { return suffixes_; }
    void setSuffixes(const QStringList& suffixes);
    Q_INVOKABLE void up();

signals:
    void changed();

private:
    QString folder_;
    QVariantList entries_;
    QStringList suffixes_ = imageSuffixes();
};

}  // namespace tavirol
