#pragma once
// Translations of a record's definition and example, fetched from the dictionary service the
// first time a screen asks and then kept on the record (in memory; they reach storage when
// the caller saves the record). The record must outlive the call. A failure of the service
// reaches the caller; whatever was found before it (an example id) stays on the record.
#include "shared/models/term_information.h"

#include <QCoro/QCoroTask>
#include <optional>

namespace tavirol {

class DictionariesApi;

namespace TermInformationTranslations {
QCoro::Task<std::optional<QString>> getExampleTranslated(TermInformation& record, DictionariesApi& api);
QCoro::Task<std::optional<QString>> getDefinitionTranslated(TermInformation& record, DictionariesApi& api);
// Through the application's dictionary client.
QCoro::Task<std::optional<QString>> getExampleTranslated(TermInformation& record);
QCoro::Task<std::optional<QString>> getDefinitionTranslated(TermInformation& record);
}  // namespace TermInformationTranslations

}  // namespace tavirol
