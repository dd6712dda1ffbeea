import QtQuick
import Tavirol

// Right after the first lesson: the request for a store rating. "Leave a rating" asks the
// store once; only then "I rated" appears, which moves on.
OnboardingScreenWrapper {
    id: page
    objectName: "onboardingAppStoreReviewRequestScreen"
    readonly property OnboardingRatingModel pageModel: OnboardingRatingModel {}
    contentType: "surface"
    showBackButton: true
    showSubmitButton: false

    Flickable {
        id: scroller
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: buttons.top; topMargin: page.pageModel.topGap }
        contentHeight: Math.max(height, content.implicitHeight)
        interactive: contentHeight > height
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        Column {
            id: content
            width: scroller.width
            height: scroller.contentHeight
            spacing: 12
            Text {
                id: title
                objectName: "ratingTitle"
                x: 24
                width: parent.width - 48
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: I18n.t("onboarding.rating_request.title")
                font: Theme.texts.displayLarge.font
                renderType: Theme.texts.displayLarge.renderType
                color: page.foreground
            }
            Text {
                id: subtitle
                objectName: "ratingSubtitle"
                x: 24
                width: parent.width - 48
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: I18n.t("onboarding.rating_request.subtitle")
                font: Theme.texts.titleMedium.font
                color: page.foreground
            }
            OnboardingRatingStage {
                width: parent.width
                height: Math.max(160, content.height - title.height - subtitle.height - 20 - 2 * content.spacing)
                rated: page.pageModel.rated
            }
        }
    }

    Column {
        id: buttons
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: 24; rightMargin: 24; bottomMargin: page.model.bottomPadding }
        spacing: 12
        AppButton {
            objectName: "ratingIRated"
            visible: page.pageModel.rated
            width: parent.width
            height: 64
            presets: ["filledTertiary", "minimumSize:64"]
            text: I18n.t("onboarding.rating_request.i_rated")
            onClicked: page.pageModel.continueTapped()
        }
        AppButton {
            objectName: "ratingLeave"
            width: parent.width
            height: 64
            presets: ["filledPrimary", "minimumSize:64"]
            enabled: !page.pageModel.rated
            text: I18n.t("onboarding.rating_request.leave_rating")
            onClicked: page.pageModel.leaveRating()
        }
    }
}
