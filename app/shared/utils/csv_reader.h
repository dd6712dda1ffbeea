#pragma once
// Reading comma-separated text: fields separated by ",", optionally enclosed in double
// quotes (a doubled quote inside stands for one), rows ended by LF, CR or CR LF, every
// field kept as text. A missing closing quote is read leniently (the field runs to the end).
// Blank lines give no row.
#include <QByteArray>
#include <QStringList>
#include <vector>

namespace tavirol {

std::vector<QStringList> readCsvRows(const QByteArray& utf8);

}  // namespace tavirol
