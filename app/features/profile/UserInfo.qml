import QtQuick
import Tavirol

// Who is signed in: the avatar, the user-name row (tap: change it, or retry a failed load),
// the display name and the account line.
Column {
    id: info
    objectName: "userInfo"
    spacing: 0

    UserInfoModel { id: user }

    Item { width: 1; height: 48 }

    Rectangle {
        objectName: "profileAvatar"
        anchors.horizontalCenter: parent.horizontalCenter
        width: 123
        height: 123
        radius: 61.5
        color: "transparent"
        border.color: Theme.colors.onSurface
        border.width: 2
        // while the picture loads: a shimmer of the on-surface colour at 10, 50 and 10 %
        Rectangle {
            id: shimmer
            objectName: "profileAvatarShimmer"
            anchors.fill: parent
            anchors.margins: 6
            radius: width / 2
            color: Theme.colors.onSurface
            visible: photo.loading
            SequentialAnimation on opacity {
                running: shimmer.visible
                loops: Animation.Infinite
                NumberAnimation { from: 0.1; to: 0.5; duration: 300; easing.type: Easing.InOutQuad }
                NumberAnimation { from: 0.5; to: 0.1; duration: 300; easing.type: Easing.InOutQuad }
            }
        }
        // the rounded person outline, when there is no picture to show
        Item {
            objectName: "profileAvatarFallback"
            anchors.centerIn: parent
            width: 64
            height: 64
            visible: !photo.ready && !photo.loading
            Rectangle { x: 18; y: 4; width: 28; height: 28; radius: 14; color: "transparent"; border.color: Theme.colors.onSurface; border.width: 4 }
            Rectangle { x: 6; y: 36; width: 52; height: 26; radius: 13; color: "transparent"; border.color: Theme.colors.onSurface; border.width: 4 }
        }
        AvatarPhoto {
            id: photo
            objectName: "profileAvatarPhoto"
            anchors.fill: parent
            anchors.margins: 6
            source: user.photoUrl
            visible: ready
        }
    }

    Item { width: 1; height: 16 }

    Rectangle {
        objectName: "usernameRow"
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(info.width, nameRow.implicitWidth + 24)
        height: Math.max(36, nameRow.implicitHeight + 8)
        radius: 12
        color: Theme.colors.surface
        Row {
            id: nameRow
            anchors.centerIn: parent
            spacing: 6
            ContainerSkeleton {
                visible: user.usernameState === "loading"
                width: 100
                height: 22
            }
            Text {
                objectName: "usernameLabel"
                visible: user.usernameState !== "loading"
                width: Math.min(implicitWidth, info.width - 64)
                text: user.usernameLabel
                font: user.usernameState === "failed" ? Theme.texts.bodyMedium.font : Theme.texts.titleMedium.font
                color: Theme.colors.onSurface
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: user.usernameState === "failed" ? 4 : 2
                elide: Text.ElideRight
            }
            Item {
                width: 16
                height: 16
                anchors.verticalCenter: parent.verticalCenter
                Image {
                    anchors.fill: parent
                    visible: user.usernameState !== "loading"
                    source: user.usernameState === "failed" ? Assets.icon("refresh24") : Assets.icon("edit16")
                }
            }
        }
        MouseArea {
            anchors.fill: parent
            onClicked: user.tapUsername()
        }
    }

    Item { width: 1; height: 4 }

    Text {
        objectName: "displayName"
        visible: user.displayName.length > 0
        width: info.width
        text: user.displayName
        font: Theme.texts.bodyMedium.font
        color: Theme.colors.onSurface
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
    }
    Text {
        objectName: "accountLine"
        visible: user.accountLine.length > 0
        width: info.width
        text: user.accountLine
        font: Theme.texts.bodyMedium.font
        color: Theme.colors.onSurface
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
    }
}
