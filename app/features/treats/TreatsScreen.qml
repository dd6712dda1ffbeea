pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// The treats screen: the dog in its room above the tabs (dress-up shop, achievements, how
// treats are earned); the action bar of the shop at the bottom while the dress-up tab is
// shown. Decisions are TreatsScreenModel's.
Rectangle {
    id: page
    objectName: "treatsScreen"
    color: Theme.pageBackground
    readonly property TreatsScreenModel model: vm

    TreatsScreenModel {
        id: vm
        Component.onCompleted: vm.setContext(page)
    }

    CustomAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: I18n.t("treats_screen.title")
        actionsEdgePadding: 16
        TreatsBalanceChip {
            text: vm.balanceText
            accessibleLabel: vm.balanceLabel
        }
    }

    Flickable {
        id: scroll
        objectName: "treatsScroll"
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: actionBar.visible ? actionBar.top : parent.bottom }
        contentHeight: column.height + 24
        clip: true
        Column {
            id: column
            x: 16
            width: scroll.width - 32
            spacing: 16
            TreatsRoom {
                id: room
                width: column.width
                layers: vm.layers
                around: vm.around
                hasDogTreats: vm.hasDogTreats
                fedToday: vm.fedToday
                dailyLimit: vm.dailyLimit
                treatPrice: vm.treatPrice
                feed: function () { return vm.giveTreat(); }
                onTreatEaten: vm.treatEaten()
            }
            Loading {
                objectName: "treatsScreenLoading"
                visible: vm.loading
                width: column.width
                height: 96
                size: 72
                backgroundColor: "transparent"
            }
            TreatsTabSwitch {
                objectName: "treatsTabs"
                visible: !vm.loading
                width: column.width
                labels: vm.tabLabels
                selectedIndex: vm.currentTabIndex
                onPicked: index => vm.chooseTab(index)
            }
            TreatsDressUpTab {
                visible: vm.dressUpActive
                width: column.width
                model: vm
            }
            Loading {
                visible: !vm.loading && !vm.dressUpActive && vm.progressLoading
                width: column.width
                height: 96
                size: 72
                backgroundColor: "transparent"
            }
            TreatsAchievementsTab {
                visible: !vm.loading && !vm.progressLoading && vm.currentTab === "achievements"
                width: column.width
                ladders: vm.ladders
            }
            TreatsEarnTab {
                visible: !vm.loading && !vm.progressLoading && vm.currentTab === "earn"
                width: column.width
                earn: vm.earn
                ladders: vm.ladders
            }
        }
    }

    TreatsShopActionBar {
        id: actionBar
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        visible: vm.dressUpActive
        model: vm
    }
}
