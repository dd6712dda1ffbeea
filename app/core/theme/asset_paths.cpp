/*
 * Turns asset enum members into asset keys, and keys into files and QML URLs. The member lists in
 * the header expand here into tables that pair each enum value with its name, and most keys are
 * built from that name. For QML the flow runs from a member name through its table to the enum
 * value, then to the key, and through assetFile() to a file URL. Flags have no table, so their key
 * is built straight from the code.
 */
#include "core/theme/asset_paths.h"

#include "platform/host_assets.h"
#include "services/logger/logger_service.h"

#include <QFileInfo>

namespace tavirol {

// Neighbours are read from the input, not from the growing output, so an added underscore cannot
// affect the next test. "cross24" is split between s and 2 and gives "cross_24"; two capitals in a
// row, or a capital followed by a digit, stay joined.
QString camelToSneakCase(const QString& name) {
    QString out;
    out.reserve(name.size() + 8);
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        if (i > 0) {
            const QChar p = name[i - 1];
            if ((p.isLower() && (c.isUpper() || c.isDigit())) || (p.isDigit() && c.isUpper())) out += QLatin1Char('_');
        }
        out += c.toLower();
    }
    return out;
}

namespace {

// Two parallel lists: values[i] and names[i] describe the same member, so both must grow together.
template <class E>
struct Members {
    std::vector<E> values;
    std::vector<QString> names;
};

// E is resolved where the macro expands, so each function using it declares its own alias E first.
#define TAVIROL_ASSET_PAIR(name) {E::name, QStringLiteral(#name)},
template <class E>
Members<E> members(std::initializer_list<std::pair<E, QString>> list) {
    Members<E> m;
    for (const auto& [v, n] : list) {
        m.values.push_back(v);
        m.names.push_back(n);
    }
    return m;
}

// The table is built on the first call and then kept, so the references handed out stay valid. Its
// order equals the enum's because both expand the same list.
const Members<AssetImagePath>& images() {
    using E = AssetImagePath;
    static const auto m = members<E>({TAVIROL_ASSET_IMAGES(TAVIROL_ASSET_PAIR)});
    return m;
}
const Members<AssetIconPath>& icons() {
    using E = AssetIconPath;
    static const auto m = members<E>({TAVIROL_ASSET_ICONS(TAVIROL_ASSET_PAIR)});
    return m;
}
const Members<AssetLottiePath>& lotties() {
    using E = AssetLottiePath;
    static const auto m = members<E>({TAVIROL_ASSET_LOTTIES(TAVIROL_ASSET_PAIR)});
    return m;
}
const Members<AssetsSoundPath>& sounds() {
    using E = AssetsSoundPath;
    static const auto m = members<E>({TAVIROL_ASSET_SOUNDS(TAVIROL_ASSET_PAIR)});
    return m;
}
#undef TAVIROL_ASSET_PAIR

// A linear scan for an exact, case-sensitive match: "cross24" is found, "Cross24" is not.
template <class E>
std::optional<E> byName(const Members<E>& m, const QString& name) {
    for (size_t i = 0; i < m.names.size(); ++i)
        if (m.names[i] == name) return m.values[i];
    return std::nullopt;
}

const DevLogger& assetLog() {
    static const DevLogger logger(QStringLiteral("assets"));
    return logger;
}

QUrl fileUrl(const QString& assetKey) { return QUrl::fromLocalFile(assetFile(assetKey)); }

}  // namespace

const std::vector<AssetImagePath>& allAssetImages() { return images().values; }
const std::vector<AssetIconPath>& allAssetIcons() { return icons().values; }
const std::vector<AssetLottiePath>& allAssetLotties() { return lotties().values; }
const std::vector<AssetsSoundPath>& allAssetSounds() { return sounds().values; }

// The enum value serves as the table index. This holds because the enums give no explicit values,
// so members count from 0 in list order. The index is not checked, so m must be a declared member.
QString memberName(AssetImagePath m) { return images().names[static_cast<size_t>(m)]; }
QString memberName(AssetIconPath m) { return icons().names[static_cast<size_t>(m)]; }
QString memberName(AssetLottiePath m) { return lotties().names[static_cast<size_t>(m)]; }
QString memberName(AssetsSoundPath m) { return sounds().names[static_cast<size_t>(m)]; }

QString webp(AssetImagePath m) {
    // Tested first because the naming rule would give app_launcher_icon_square.webp instead.
    if (m == AssetImagePath::appLauncherIconSquare) return QStringLiteral("assets/images/app_launcher_icon_ios.webp");
    return QStringLiteral("assets/images/") + camelToSneakCase(memberName(m)) + QStringLiteral(".webp");
}

// The two exceptions differ from the rule only in their extension. Otherwise arrowRight16 gives
// "assets/icons/arrow_right_16.svg".
QString path(AssetIconPath m) {
    if (m == AssetIconPath::iconApple) return QStringLiteral("assets/icons/icon_apple.png");
    if (m == AssetIconPath::iconGoogle) return QStringLiteral("assets/icons/icon_google.png");
    return QStringLiteral("assets/icons/") + camelToSneakCase(memberName(m)) + QStringLiteral(".svg");
}

QString path(AssetLottiePath m) {
    return QStringLiteral("assets/lottie/") + camelToSneakCase(memberName(m)) + QStringLiteral(".json");
}

QString path(AssetsSoundPath m) {
    // The fixed table agrees with the naming rule for every member.
    return QStringLiteral("sounds/") + camelToSneakCase(memberName(m)) + QStringLiteral(".mp3");
}

const AssetPath AssetPath::assets{QStringLiteral("flags")};

QString AssetPath::flagPng(const QString& code) const {
    const bool unknown = code.isEmpty() || code.compare(QStringLiteral("null"), Qt::CaseInsensitive) == 0;
    // For the flags folder, "DE" gives "assets/flags/de.webp".
    return QStringLiteral("assets/") + folder + QLatin1Char('/') + (unknown ? QStringLiteral("unknown") : code.toLower()) +
           QStringLiteral(".webp");
}

QString assetFile(const QString& assetKey) {
    static const QString prefix = QStringLiteral("assets/");
    // Strips one leading "assets/", because the host path is relative to that folder:
    // "assets/icons/cross_24.svg" becomes "icons/cross_24.svg". A key without the prefix passes
    // through unchanged.
    const QString relative = assetKey.startsWith(prefix) ? assetKey.mid(prefix.size()) : assetKey;
    return hostAssetsPod().path(relative);
}

QUrl AssetsQml::icon(const QString& member) const {
    // The returned optional is empty for an unknown name, so control falls through to the warning
    // and the empty URL.
    if (const auto m = byName(icons(), member)) return fileUrl(path(*m));
    assetLog().warning(QStringLiteral("Unknown icon asset: ") + member);
    return {};
}

QUrl AssetsQml::image(const QString& member) const {
    if (const auto m = byName(images(), member)) return fileUrl(webp(*m));
    assetLog().warning(QStringLiteral("Unknown image asset: ") + member);
    return {};
}

QUrl AssetsQml::lottie(const QString& member) const {
    if (const auto m = byName(lotties(), member)) return fileUrl(path(*m));
    assetLog().warning(QStringLiteral("Unknown animation asset: ") + member);
    return {};
}

void AssetsQml::logMissing(const QUrl& source) const {
    assetLog().warning(QStringLiteral("Missing asset: ") + source.toString());
}

// With no table to check against, an unlisted code such as "zz" still yields a URL, for zz.webp,
// and no warning is logged here.
QUrl AssetsQml::flag(const QString& code) const { return fileUrl(AssetPath::assets.flagPng(code)); }

}  // namespace tavirol
