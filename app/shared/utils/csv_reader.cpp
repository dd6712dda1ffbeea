/*
 * The whole text goes to libcsv in one call, and its callbacks collect fields into the current row
 * and finished rows into the sink. csv_fini has to follow, since it delivers a last row that has
 * no line end.
 */
#include "shared/utils/csv_reader.h"

#include <csv.h>

namespace tavirol {

namespace {

struct CsvSink {
    std::vector<QStringList> rows;
    QStringList current;
};

void onField(void* data, size_t length, void* sink) {
    auto* s = static_cast<CsvSink*>(sink);
    s->current.append(QString::fromUtf8(static_cast<const char*>(data), static_cast<qsizetype>(length)));
}

void onRowEnd(int, void* sink) {
    auto* s = static_cast<CsvSink*>(sink);
    s->rows.push_back(std::move(s->current));
    // A moved-from list has no guaranteed content, so the next row starts from a fresh one.
    s->current = {};
}

}  // namespace

std::vector<QStringList> readCsvRows(const QByteArray& utf8) {
    csv_parser parser;
    // Lenient mode (no CSV_STRICT): stray and unclosed quotes are kept as text.
    csv_init(&parser, CSV_APPEND_NULL);
    CsvSink sink;
    csv_parse(&parser, utf8.constData(), static_cast<size_t>(utf8.size()), onField, onRowEnd, &sink);
    csv_fini(&parser, onField, onRowEnd, &sink);
    csv_free(&parser);
    return std::move(sink.rows);
}

}  // namespace tavirol
