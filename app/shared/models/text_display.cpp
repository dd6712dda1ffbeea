#include "shared/models/text_display.h"

#include "shared/extensions/string_ext.h"

#include <QVarLengthArray>
#include <atomic>
#include <cstring>
#include <string_view>

namespace tavirol::TextDisplay {

namespace {

// Marks a unit whose case mapping is not a single unit (or that is a surrogate): such a
// text takes the general steps above. No unit maps to a lone surrogate.
constexpr char16_t kNotSingleUnit = 0xD800;

// QString's own lower and upper mappings of 256 consecutive units, taken one unit at a time
// (its case mapping has no context, so a text maps unit by unit when no unit expands).
struct CaseBlock {
    char16_t lower[256];
    char16_t upper[256];
};

// Built on first use, one block per high byte; never freed.
std::atomic<const CaseBlock*> gCaseBlocks[256];

const CaseBlock& caseBlock(unsigned high) {
    if (const CaseBlock* b = gCaseBlocks[high].load(std::memory_order_acquire)) return *b;
    auto* fresh = new CaseBlock;
    for (unsigned low = 0; low < 256; ++low) {
        const QChar c(static_cast<char16_t>((high << 8) | low));
        if (c.isSurrogate()) {
            fresh->lower[low] = fresh->upper[low] = kNotSingleUnit;
            continue;
        }
        const QString l = QString(c).toLower();
        const QString u = QString(c).toUpper();
        fresh->lower[low] = l.size() == 1 ? l.at(0).unicode() : kNotSingleUnit;
        fresh->upper[low] = u.size() == 1 ? u.at(0).unicode() : kNotSingleUnit;
    }
    const CaseBlock* expected = nullptr;
    if (gCaseBlocks[high].compare_exchange_strong(expected, fresh, std::memory_order_acq_rel)) return *fresh;
    delete fresh;  // another thread built the same block first
    return *expected;
}

enum class Cased {
    done,
    entity,   // stopped at a '&': entities are decoded first
    general,  // some unit needs the general steps
};

// capitalizeString's one pass written to `out` (in.size() units), with the mappings taken
// unit by unit.
Cased sentenceCaseUnits(QStringView in, char16_t* out, bool stopAtEntity) {
    const char16_t* s = in.utf16();
    const qsizetype n = in.size();
    bool sentenceStart = true;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i];
        char16_t m;
        if (c < 0x80) {
            if (c == u'&' && stopAtEntity) return Cased::entity;
            const bool upper = sentenceStart && c >= u'a' && c <= u'z';
            const bool lower = !sentenceStart && c >= u'A' && c <= u'Z';
            m = upper ? c - 32 : lower ? c + 32 : c;
        } else {
            const CaseBlock& b = caseBlock(c >> 8);
            const char16_t l = b.lower[c & 0xFF];
            if (l == kNotSingleUnit) return Cased::general;  // the whole text changes length
            m = l;
            if (sentenceStart) {
                m = b.upper[c & 0xFF];
                if (m == kNotSingleUnit) return Cased::general;
            }
        }
        out[i] = m;
        sentenceStart = false;
        if (c == u'.' && i + 1 < n && s[i + 1] == u' ') {
            out[++i] = u' ';  // the blank after the full stop belongs to the separator
            sentenceStart = true;
        }
    }
    return Cased::done;
}

using Units = QVarLengthArray<char16_t, 128>;

// decodeHtmlEntities for texts whose entities are all named ones, appended to `out`. False
// at the first "&#": numeric entities take the general steps.
bool decodeNamedEntities(QStringView in, Units& out) {
    static constexpr struct {
        std::u16string_view name;  // with the closing ';'
        char16_t unit;
    } kNamed[] = {{u"quot;", u'"'}, {u"apos;", u'\''}, {u"amp;", u'&'},
                  {u"lt;", u'<'},   {u"gt;", u'>'},    {u"nbsp;", u' '}};
    const std::u16string_view s(in.utf16(), static_cast<std::size_t>(in.size()));
    out.reserve(in.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const std::size_t amp = s.find(u'&', i);
        const std::size_t end = amp == std::u16string_view::npos ? s.size() : amp;
        out.append(s.data() + i, static_cast<qsizetype>(end - i));
        if (end == s.size()) break;
        const std::u16string_view rest = s.substr(amp + 1);
        if (rest.starts_with(u'#')) return false;
        i = amp + 1;
        out.append(u'&');
        for (const auto& e : kNamed) {
            if (rest.starts_with(e.name)) {
                out.back() = e.unit;
                i += e.name.size();
                break;
            }
        }
    }
    return true;
}

// The trimmed text that a record shows, and the stored text it is a part of.
std::pair<const QString*, QStringView> displaySource(const QString* preferred, const QString& fallback) {
    if (preferred) {
        const QStringView t = QStringView(*preferred).trimmed();
        if (!t.isEmpty()) return {preferred, t};
    }
    return {&fallback, QStringView(fallback).trimmed()};
}

QString generalForm(QStringView source) {
    return capitalizeString(StringExt::decodeHtmlEntities(source.toString()));
}

}  // namespace

QString capitalizeString(const QString& s) {
    Units cased;
    cased.resize(s.size());
    if (sentenceCaseUnits(s, cased.data(), false) == Cased::general) return StringExt::capitalizeString(s);
    if (std::memcmp(cased.constData(), s.utf16(), static_cast<std::size_t>(s.size()) * 2) == 0) return s;
    return QStringView(cased.constData(), s.size()).toString();
}

QString displayForm(const QString* preferred, const QString& fallback) {
    const auto [stored, source] = displaySource(preferred, fallback);
    Units cased;
    cased.resize(source.size());
    QStringView text = source;
    Units decoded;
    switch (sentenceCaseUnits(source, cased.data(), true)) {
        case Cased::done: break;
        case Cased::general: return generalForm(source);  // a '&' may follow the unit that stopped it
        case Cased::entity:
            if (!decodeNamedEntities(source, decoded)) return generalForm(source);
            text = QStringView(decoded.constData(), decoded.size());
            if (sentenceCaseUnits(text, cased.data(), false) == Cased::general) return capitalizeString(text.toString());
            break;
    }
    if (text.size() == stored->size() &&
        std::memcmp(cased.constData(), stored->utf16(), static_cast<std::size_t>(text.size()) * 2) == 0) {
        return *stored;  // already in display form: no copy
    }
    return QStringView(cased.constData(), text.size()).toString();
}

void appendDisplayForm(const QString* preferred, const QString& fallback, std::vector<char16_t>& out) {
    const QStringView source = displaySource(preferred, fallback).second;
    const std::size_t at = out.size();
    auto write = [&out, at](QStringView text, bool stopAtEntity) {
        out.resize(at + static_cast<std::size_t>(text.size()));
        return sentenceCaseUnits(text, out.data() + at, stopAtEntity);
    };
    auto writeGeneral = [&out, at](const QString& general) {
        out.resize(at);
        out.insert(out.end(), general.utf16(), general.utf16() + general.size());
    };
    switch (write(source, true)) {
        case Cased::done: return;
        case Cased::general: return writeGeneral(generalForm(source));
        case Cased::entity: {
            Units decoded;
            if (!decodeNamedEntities(source, decoded)) return writeGeneral(generalForm(source));
            const QStringView text(decoded.constData(), decoded.size());
            if (write(text, false) == Cased::general) writeGeneral(capitalizeString(text.toString()));
            return;
        }
    }
}

}  // namespace tavirol::TextDisplay
