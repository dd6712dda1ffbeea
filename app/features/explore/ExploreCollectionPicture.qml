import QtQuick
import Tavirol

// The picture atop a collection's sheet: the collection's own, else the deck cover.
CollectionImageView {
    id: picture
    objectName: "exploreCollectionPicture"
    fallback: Component {
        ImageAsset { objectName: "exploreCollectionFallback"; anchors.fill: parent; fillMode: Image.PreserveAspectCrop; source: Assets.image("publicDeckCover") }
    }
}
