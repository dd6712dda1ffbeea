pragma ComponentBehavior: Bound

import QtQuick
import Tavirol

// Draws one navigator's page stack. Which pages exist, in which order and with which
// transition is decided by AppNavigation; this view only lays them out and animates each
// page in by its transition kind.
Item {
    id: stack
    property var model
    readonly property bool isPageStack: true
    // The window's Escape goes to this stack's back action (the root stack's alone).
    property bool handlesEscape: false
    // How much of the stack the on-screen keyboard covers; sheets keep their content above it.
    readonly property var inputMethod: Qt.inputMethod
    property real keyboardHeight: inputMethod ? inputMethod.keyboardRectangle.height : 0
    clip: true

    Shortcut {
        enabled: stack.handlesEscape
        sequence: "Escape"
        onActivated: stack.back()
    }

    // The back action of the top page (Escape): a sheet closes; a page with a visible back
    // button goes back the way that button does; any other page that is not the root of its
    // stack and does not refuse the back swipe is popped. A shell hands the action to its own
    // stack. False when nothing went back.
    function back(): bool {
        for (let i = repeater.count - 1; i >= 0; --i) {
            const p = repeater.itemAt(i)
            if (!p || !p.visible || p["leaving"]) continue
            if (p["isModal"]) {
                AppNavigation.closeSheet(p["pageKey"])
                return true
            }
            const nested = stack.topmostMarked(p, "isPageStack")
            if (nested) return nested.back()
            const button = stack.topmostMarked(p, "isBackAction")
            if (button) {
                button.trigger()
                return true
            }
            if (i > 0 && !p["refusesBack"]) return AppNavigation.pop()
            return false
        }
        return false
    }
    // The topmost visible item under `item` that carries the mark (a property set to true).
    function topmostMarked(item: Item, mark: string): var {
        const kids = item.children
        for (let i = kids.length - 1; i >= 0; --i) {
            const kid = kids[i]
            if (!kid.visible) continue
            if (kid[mark] === true) return kid
            const found = stack.topmostMarked(kid, mark)
            if (found) return found
        }
        return null
    }

    Repeater {
        id: repeater
        model: stack.model

        delegate: Item {
            id: page
            required property int index
            required property int pageKey
            required property string pageName
            required property url pageUrl
            required property var pageProperties
            required property string transitionKind
            required property int forwardMs
            required property bool isModal
            required property string sheetKind
            required property var sheetOptions
            required property int reverseMs
            required property bool leaving
            required property url pageOverlayUrl

            objectName: "page_" + (pageName.length > 0 ? pageName : (isModal ? "sheet" : "shell"))
            // the page's content refuses the back swipe, and so Escape as well
            readonly property var loadedPage: plainLoader.item
            readonly property bool refusesBack: !!loadedPage && loadedPage.refusesBackSwipe === true
            width: stack.width
            height: stack.height
            z: index
            visible: isModal || leaving || index >= stack.model.firstVisible
            enabled: !leaving

            // What the content of an onboarding slide page moves with
            // (OnboardingContentMotion): the page's own animation (0 to 1 while it enters, back
            // to 0 while it leaves), the animation of a page pushed on top of it, and whether
            // a back swipe is moving it.
            property real routeAnimation: 1
            property real secondaryAnimation: 0
            readonly property bool userGestureInProgress: backSwipe.active && backSwipe.fromEdge
            function runSecondaryAnimation(to: real, ms: int) {
                secondaryRun.stop()
                if (ms <= 0) {
                    page.secondaryAnimation = to
                    return
                }
                secondaryRun.to = to
                secondaryRun.duration = ms
                secondaryRun.start()
            }
            NumberAnimation { id: secondaryRun; target: page; property: "secondaryAnimation" }
            NumberAnimation { id: routeIn; target: page; property: "routeAnimation"; from: 0; to: 1; duration: page.forwardMs }
            NumberAnimation { id: routeOut; target: page; property: "routeAnimation"; to: 0; duration: page.reverseMs }
            // The page below this one, or null.
            function pageBelow(): var {
                return page.index > 0 ? repeater.itemAt(page.index - 1) : null
            }

            // --- a plain page ---------------------------------------------------------
            Item {
                id: plain
                visible: !page.isModal
                width: page.width
                height: page.height
                // A page takes all pointer input over its area: a tap on an empty spot or on a
                // disabled control never reaches the page below.
                MouseArea {
                    objectName: "pageInputBlocker"
                    anchors.fill: parent
                    acceptedButtons: Qt.AllButtons
                    hoverEnabled: true
                    onWheel: wheel => wheel.accepted = true
                }
                Loader {
                    id: plainLoader
                    anchors.fill: parent
                    active: !page.isModal
                    Component.onCompleted: if (!page.isModal) setSource(page.pageUrl, page.pageProperties)
                }
                // the route's layer above its screen (the mascot's peeks over home)
                Loader {
                    objectName: "pageOverlay"
                    anchors.fill: parent
                    active: !page.isModal && String(page.pageOverlayUrl).length > 0
                    source: active ? page.pageOverlayUrl : ""
                }
                // pages with the iOS-style transition go back on a swipe from the left edge;
                // the page follows the finger, fully opaque
                DragHandler {
                    id: backSwipe
                    // a page may refuse the swipe (an onboarding page that is busy or has no back)
                    enabled: (page.transitionKind === "onboardingSlide" || page.transitionKind === "platform")
                             && page.index > 0 && page.index === stack.model.count - 1
                             && !page.refusesBack
                    target: null
                    xAxis.enabled: true
                    yAxis.enabled: false
                    property bool fromEdge: false
                    onActiveChanged: {
                        if (active) {
                            fromEdge = centroid.pressPosition.x < 24
                            if (fromEdge) page.enterAnimations.forEach(a => a.stop())
                            if (fromEdge) page.opacity = 1
                            return
                        }
                        if (fromEdge && plain.x > page.width / 3) {
                            const content = plainLoader.item
                            if (content && typeof content["backSwipePopped"] === "function") content["backSwipePopped"]()
                            AppNavigation.pop()
                        } else {
                            plain.x = 0
                        }
                        fromEdge = false
                    }
                    onTranslationChanged: if (active && fromEdge) plain.x = Math.max(0, translation.x)
                }
                // a slide-up page closes on a drag to the right of more than 10 per update
                DragHandler {
                    enabled: page.transitionKind === "slideUp"
                    target: null
                    xAxis.enabled: true
                    yAxis.enabled: false
                    property real lastX: 0
                    onActiveChanged: lastX = centroid.position.x
                    onCentroidChanged: {
                        if (!active) return
                        const dx = centroid.position.x - lastX
                        lastX = centroid.position.x
                        if (dx > 10) AppNavigation.pop()
                    }
                }
            }

            // --- a modal sheet or dialog ---------------------------------------------------
            Rectangle {
                id: barrier
                visible: page.isModal
                anchors.fill: parent
                color: page.sheetKind === "dialog" ? Theme.withOpacity("black", 0.4) : Theme.sheetBarrierColor
                MouseArea {
                    anchors.fill: parent
                    onClicked: AppNavigation.closeSheet(page.pageKey)
                }
            }
            Rectangle {
                id: sheet
                objectName: "sheet"
                visible: page.isModal
                readonly property bool isDialog: page.sheetKind === "dialog"
                readonly property var options: page.sheetOptions ? page.sheetOptions : ({})
                readonly property real padding: options.padding !== undefined ? options.padding : 0
                readonly property real topPadding: options.topPadding !== undefined ? options.topPadding : 0
                readonly property real bottomPadding: options.bottomPadding !== undefined ? options.bottomPadding : 0
                readonly property bool hasFooter: page.isModal && options.footer !== undefined
                                                  && options.footer.toString().length > 0
                // Only the dynamic-height sheet draws a grab handle; the others' content draws its own.
                readonly property bool hasHandle: page.sheetKind === "dynamic"
                // The flexible and the draggable sheet rest at fractions of the page and follow a drag.
                readonly property bool resizable: page.sheetKind === "flexible" || page.sheetKind === "draggable"
                readonly property real maxFraction: page.sheetKind === "flexible"
                                                    ? (options.maxHeight !== undefined ? options.maxHeight : 0.8)
                                                    : page.sheetKind === "draggable" ? 1 : 0.9
                // the height the content asks for, footer included, as a fraction of the page
                readonly property real contentFraction: page.height > 0
                    ? (handleRow.height + sheet.topPadding + sheet.contentHeight + sheet.contentBottom
                       + sheetFooter.height + footerSpace.height) / page.height : 0
                // the content's own height, and the space below it: 16 above a footer, else the
                // sheet's bottom padding
                readonly property real contentHeight: sheetLoader.item ? (sheetLoader.item as Item).implicitHeight : 0
                readonly property real contentBottom: sheet.hasFooter ? 16 : sheet.bottomPadding
                // where a resizable sheet opens: its initial height, else as high as its content
                readonly property real initFraction: page.sheetKind === "draggable" ? 1
                    : Math.min(sheet.maxFraction, options.initHeight !== undefined ? options.initHeight : sheet.contentFraction)
                // the heights a resizable sheet rests at, lowest first (0 among them: closed)
                readonly property var restFractions: {
                    const points = [sheet.initFraction, sheet.maxFraction]
                    if (options.minHeight !== undefined) points.push(options.minHeight)
                    const anchors = options.anchors !== undefined ? options.anchors : []
                    for (let i = 0; i < anchors.length; ++i) points.push(anchors[i])
                    const kept = []
                    points.map(p => Math.min(p, sheet.maxFraction)).sort((a, b) => a - b).forEach(p => {
                        if (kept.length === 0 || p - kept[kept.length - 1] > 0.001) kept.push(p)
                    })
                    return kept
                }
                // While it opens, a resizable sheet follows its initial height (the content may
                // still be loading); from the first drag on it stands where it was left.
                property real openProgress: 1
                property bool placed: false
                property real placedFraction: 0
                readonly property real fraction: sheet.placed ? sheet.placedFraction : sheet.initFraction * sheet.openProgress
                // the keyboard's share of a dynamic-height sheet: padding below the content that
                // follows the keyboard over 300 ms
                property real keyboardPadding: page.sheetKind === "dynamic" ? stack.keyboardHeight : 0
                Behavior on keyboardPadding { NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }
                // content size changes animate (250 ms) once the first content has been drawn
                property bool sized: false
                Connections {
                    target: sheet.sized || !page.isModal ? null : sheet.Window.window
                    function onFrameSwapped() {
                        if (sheetLoader.status === Loader.Ready) sheet.sized = true
                    }
                }
                // the content scrolls by itself: the sheet is dragged by its top edge only
                readonly property var loadedContent: sheetLoader.item
                readonly property bool scrollsItself: !!sheet.loadedContent && sheet.loadedContent.scrollsItself === true
                width: isDialog ? Math.min(parent.width - 48, 320) : parent.width
                height: resizable ? page.height * fraction
                                  : Math.min(sheetColumn.implicitHeight, parent.height * maxFraction)
                x: isDialog ? (parent.width - width) / 2 : 0
                y: isDialog ? (parent.height - height) / 2 : parent.height - height
                radius: isDialog ? 16 : Theme.sheetTopRadius
                color: options.color !== undefined ? options.color : Theme.colors.surfaceContainerHighest

                // Takes the sheet out of its opening motion, at the height it shows.
                function place() {
                    if (sheet.placed) return
                    openRun.stop()
                    sheet.placedFraction = sheet.fraction
                    sheet.placed = true
                }
                // A drag by dy (down: positive): up, the sheet grows to its maximum and then
                // scrolls its content; down, the content scrolls back to its start and then the
                // sheet shrinks.
                function dragBy(dy: real) {
                    const h = page.height
                    if (h <= 0) return
                    const maxY = Math.max(0, sheetScroll.contentHeight - sheetScroll.height)
                    if (dy < 0) {
                        const grow = Math.min(-dy, Math.max(0, (sheet.maxFraction - sheet.placedFraction) * h))
                        sheet.placedFraction += grow / h
                        sheetScroll.contentY = Math.min(maxY, sheetScroll.contentY + (-dy - grow))
                    } else {
                        const back = Math.min(dy, sheetScroll.contentY)
                        sheetScroll.contentY -= back
                        sheet.placedFraction = Math.max(0, sheet.placedFraction - (dy - back) / h)
                    }
                }
                // Let go with the finger's speed (pixels per second, down: positive): a scrolled
                // content glides on; otherwise the sheet settles at the nearest resting height,
                // the next one in the direction of a fling. Let go below the lowest one (by more
                // than 48), or flung down from it, the sheet closes.
                function release(velocity: real) {
                    const fling = 600
                    const atTop = sheet.placedFraction >= sheet.maxFraction - 0.001
                    if (sheetScroll.contentY > 0 || (atTop && velocity < -fling)) {
                        const maxY = Math.max(0, sheetScroll.contentHeight - sheetScroll.height)
                        glide.to = Math.max(0, Math.min(maxY, sheetScroll.contentY - velocity * 0.3))
                        glide.start()
                        return
                    }
                    const f = sheet.placedFraction
                    const points = sheet.restFractions.filter(p => p > 0.001)
                    const lowest = points.length > 0 ? points[0] : sheet.maxFraction
                    let target = -1
                    if (velocity > fling) {
                        for (let i = points.length - 1; i >= 0 && target < 0; --i) if (points[i] < f - 0.001) target = points[i]
                        if (target < 0) target = 0
                    } else if (velocity < -fling) {
                        for (let i = 0; i < points.length && target < 0; ++i) if (points[i] > f + 0.001) target = points[i]
                        if (target < 0) target = sheet.maxFraction
                    } else if (f < lowest - 48 / page.height) {
                        target = 0
                    } else {
                        target = points.reduce((best, p) => Math.abs(p - f) < Math.abs(best - f) ? p : best, lowest)
                    }
                    if (target <= 0.001) {
                        AppNavigation.closeSheet(page.pageKey)
                        return
                    }
                    settleRun.to = target
                    settleRun.start()
                }
                NumberAnimation {
                    id: openRun
                    target: sheet; property: "openProgress"; from: 0; to: 1
                    duration: sheet.options.durationMs !== undefined ? sheet.options.durationMs : 350
                    easing.type: Easing.OutCubic
                }
                NumberAnimation { id: settleRun; target: sheet; property: "placedFraction"; duration: 250; easing.type: Easing.OutCubic }
                NumberAnimation { id: glide; target: sheetScroll; property: "contentY"; duration: 500; easing.type: Easing.OutCubic }

                // square bottom corners for sheets
                Rectangle {
                    visible: !sheet.isDialog
                    anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                    height: Math.min(parent.height / 2, Theme.sheetTopRadius)
                    color: parent.color
                }
                MouseArea { anchors.fill: parent }  // taps on the sheet do not reach the barrier

                // A resizable sheet follows a drag anywhere on it (on its top edge alone when its
                // content scrolls by itself), and the wheel scrolls its content.
                property real dragLastY: 0
                property real dragSpeed: 0
                function dragActive(active: bool, y: real) {
                    if (active) {
                        glide.stop()
                        settleRun.stop()
                        sheet.place()
                        sheet.dragLastY = y
                        sheet.dragSpeed = 0
                    } else {
                        sheet.release(sheet.dragSpeed)
                    }
                }
                function dragMoved(y: real, speed: real) {
                    sheet.dragBy(y - sheet.dragLastY)
                    sheet.dragLastY = y
                    sheet.dragSpeed = speed
                }
                DragHandler {
                    id: sheetDrag
                    objectName: "sheetDrag"
                    enabled: sheet.resizable && !page.leaving && !sheet.scrollsItself
                    target: null
                    xAxis.enabled: false
                    onActiveChanged: sheet.dragActive(active, centroid.scenePosition.y)
                    onCentroidChanged: if (active) sheet.dragMoved(centroid.scenePosition.y, centroid.velocity.y)
                }
                WheelHandler {
                    enabled: sheet.resizable && !page.leaving && !sheet.scrollsItself
                    target: null
                    onWheel: event => {
                        glide.stop()
                        const step = event.pixelDelta.y !== 0 ? event.pixelDelta.y : event.angleDelta.y / 120 * 60
                        const maxY = Math.max(0, sheetScroll.contentHeight - sheetScroll.height)
                        sheetScroll.contentY = Math.max(0, Math.min(maxY, sheetScroll.contentY - step))
                    }
                }

                DodgeKeyboard {
                    id: dodge
                    width: sheet.width
                    height: sheet.height
                    // the draggable sheet keeps above the keyboard
                    keyboardHeight: page.sheetKind === "draggable" ? stack.keyboardHeight : 0
                    Column {
                        id: sheetColumn
                        width: sheet.width
                        Item {
                            id: handleRow
                            visible: sheet.hasHandle
                            width: parent.width
                            height: visible ? 20 : 0
                            Rectangle {
                                objectName: "sheetHandle"
                                anchors.centerIn: parent
                                width: 40
                                height: 4
                                radius: 2
                                color: "#E0E0E0"
                            }
                        }
                        // the content scrolls when the sheet reaches its highest
                        Flickable {
                            id: sheetScroll
                            objectName: "sheetScroll"
                            width: parent.width
                            contentHeight: scrolled.implicitHeight
                            // the dynamic-height sheet takes what its content needs; the others fill their height
                            readonly property real room: (sheet.resizable ? sheet.height : page.height * sheet.maxFraction)
                                                         - handleRow.height - sheetFooter.height - footerSpace.height
                                                         - dodge.keyboardHeight - sheet.keyboardPadding
                            height: Math.max(0, sheet.resizable ? room : Math.min(scrolled.implicitHeight, room))
                            Behavior on height {
                                enabled: sheet.sized && page.sheetKind === "dynamic"
                                NumberAnimation { duration: 250; easing.type: Easing.OutCubic }
                            }
                            // a resizable sheet scrolls by its own drag
                            interactive: !sheet.resizable
                            clip: true
                            boundsBehavior: Flickable.StopAtBounds
                            Column {
                                id: scrolled
                                width: sheetScroll.width
                                Item { width: 1; height: sheet.topPadding }
                                Loader {
                                    id: sheetLoader
                                    x: sheet.padding
                                    width: parent.width - 2 * sheet.padding
                                    // a resizable sheet's content fills at least its height
                                    height: Math.max(sheet.contentHeight, sheet.resizable
                                                     ? sheetScroll.height - sheet.topPadding - sheet.contentBottom : 0)
                                    active: page.isModal
                                    Component.onCompleted: if (page.isModal) setSource(page.pageUrl, page.pageProperties)
                                    // content that declares "sheetKey" learns the key that closes its own sheet,
                                    // content that declares "sheetScroll" the scroll view it lies in
                                    onLoaded: {
                                        if ("sheetKey" in item) item["sheetKey"] = page.pageKey
                                        if ("sheetScroll" in item) item["sheetScroll"] = sheetScroll
                                    }
                                }
                                Item { width: 1; height: sheet.contentBottom }
                            }
                        }
                        Loader {
                            id: sheetFooter
                            objectName: "sheetFooter"
                            x: sheet.padding
                            width: parent.width - 2 * sheet.padding
                            height: item ? (item as Item).implicitHeight : 0
                            active: sheet.hasFooter
                            // the footer gets the content's properties and, when it declares it, the sheet's key
                            Component.onCompleted: if (sheet.hasFooter) setSource(sheet.options.footer, page.pageProperties)
                            onLoaded: if ("sheetKey" in item) item["sheetKey"] = page.pageKey
                        }
                        Item { id: footerSpace; width: 1; height: sheet.hasFooter ? sheet.bottomPadding : 0 }
                        Item { objectName: "sheetKeyboardPadding"; width: 1; height: sheet.keyboardPadding }
                    }
                }
                // the top edge of a sheet whose content scrolls by itself
                Item {
                    width: sheet.width
                    height: 32
                    DragHandler {
                        id: edgeDrag
                        objectName: "sheetEdgeDrag"
                        enabled: sheet.resizable && !page.leaving && sheet.scrollsItself
                        target: null
                        xAxis.enabled: false
                        onActiveChanged: sheet.dragActive(active, centroid.scenePosition.y)
                        onCentroidChanged: if (active) sheet.dragMoved(centroid.scenePosition.y, centroid.velocity.y)
                    }
                }
            }

            // --- entering -------------------------------------------------------------------
            Component.onCompleted: {
                SharedElementRegistry.pageEntered(page, page.forwardMs)
                const below = page.pageBelow()
                if (below && !page.isModal) below.runSecondaryAnimation(1, page.forwardMs)
                if (page.transitionKind === "onboardingSlide" && page.forwardMs > 0) routeIn.start()
                if (page.forwardMs <= 0) return
                switch (page.transitionKind) {
                case "fade": fadeIn.start(); break
                case "slideUp": slideUp.start(); break
                case "onboardingSlide": delayedFade.start(); break
                case "platform": slideIn.start(); break
                case "sheet":
                    if (sheet.resizable) {
                        sheet.openProgress = 0
                        openRun.start()
                        barrierIn.start()
                    } else {
                        sheetIn.start()
                    }
                    break
                }
            }
            // --- leaving (the page stays until its reverse duration has passed) --------------
            onLeavingChanged: {
                if (leaving && !page.isModal) {
                    const below = page.pageBelow()
                    if (below) below.runSecondaryAnimation(0, page.reverseMs)
                }
                if (!leaving || page.reverseMs <= 0) return
                routeIn.stop()
                if (page.transitionKind === "onboardingSlide") routeOut.start()
                SharedElementRegistry.pageLeaving(page, page.reverseMs)
                enterAnimations.forEach(a => a.stop())
                if (plain.x > 0) { slideOut.start(); return }  // finishing a back swipe
                if (page.isModal && sheet.resizable) {  // a resizable sheet slides down
                    sheet.place()
                    glide.stop()
                    settleRun.stop()
                    sheetOut.start()
                    return
                }
                switch (page.transitionKind) {
                case "fade": case "onboardingSlide": case "sheet": fadeOut.start(); break
                case "slideUp": slideDown.start(); break
                case "platform": slideOut.start(); break
                }
            }
            readonly property var enterAnimations: [fadeIn, slideUp, delayedFade, slideIn, sheetIn, barrierIn]
            NumberAnimation { id: barrierIn; target: barrier; property: "opacity"; from: 0; to: 1; duration: page.forwardMs }
            ParallelAnimation {
                id: sheetOut
                NumberAnimation { target: barrier; property: "opacity"; to: 0; duration: page.reverseMs }
                NumberAnimation { target: sheet; property: "placedFraction"; to: 0; duration: page.reverseMs; easing.type: Easing.InCubic }
            }
            NumberAnimation { id: fadeOut; target: page; property: "opacity"; to: 0; duration: page.reverseMs }
            NumberAnimation {
                id: slideDown; target: plain; property: "y"; to: page.height
                duration: page.reverseMs; easing.type: Easing.InOutCubic
            }
            NumberAnimation {
                id: slideOut; target: plain; property: "x"; to: page.width
                duration: page.reverseMs; easing.type: Easing.InCubic
            }

            NumberAnimation { id: fadeIn; target: page; property: "opacity"; from: 0; to: 1; duration: page.forwardMs }
            NumberAnimation {
                id: slideUp; target: plain; property: "y"; from: page.height; to: 0
                duration: page.forwardMs; easing.type: Easing.InOutCubic
            }
            SequentialAnimation {
                id: delayedFade
                PropertyAction { target: page; property: "opacity"; value: 0 }
                PauseAnimation { duration: page.forwardMs * 0.35 }
                NumberAnimation {
                    target: page; property: "opacity"; from: 0; to: 1
                    duration: page.forwardMs * 0.65; easing.type: Easing.OutQuad
                }
            }
            NumberAnimation {
                id: slideIn; target: plain; property: "x"; from: page.width; to: 0
                duration: page.forwardMs; easing.type: Easing.OutCubic
            }
            ParallelAnimation {
                id: sheetIn
                NumberAnimation { target: barrier; property: "opacity"; from: 0; to: 1; duration: page.forwardMs }
                NumberAnimation { target: sheet; property: "opacity"; from: 0; to: 1; duration: page.forwardMs }
            }
        }
    }
}
