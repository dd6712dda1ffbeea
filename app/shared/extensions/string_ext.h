#pragma once
// Helpers on texts. Texts are sequences of UTF-16 code units; case mapping is the
// language-independent Unicode one (so "ß" upper-cases to "SS"); letter classes are ASCII.
#include <QString>

namespace tavirol::StringExt {

QString capitalize(const QString& s);
QString capitalizeFirstLetter(const QString& s);
QString capitalizeEachWord(const QString& s);
QString capitalizeString(const QString& s);
QString camelToSnakeCase(const QString& s);
QString camelToKebabCase(const QString& s);
QString kebabToCamelCase(const QString& s);
QString slugify(const QString& s);
QString unslugify(const QString& s);
QString decodeHtmlEntities(const QString& s);
bool hasLetters(const QString& s);
bool hasNumbers(const QString& s);
bool isValidEmail(const QString& s);

}  // namespace tavirol::StringExt
