import QtQuick
import QtQuick.Controls.Basic
import Tavirol

// An hour-of-day slider from 6 to 24 in steps of one hour, with the labels 06:00, 12:00,
// 18:00 and 24:00 under it. Every change plays the light haptic, shows the new hour and
// emits `hourPicked` with it (6 to 24). `hour` starts at `initialValue`.
Item {
    id: root
    objectName: "dailyTimeSlider"
    property int initialValue: 6
    property color trackColor: Theme.withOpacity(Theme.colors.onPrimary, 0.5)
    property color labelColor: Theme.colors.onPrimary
    // The hour shown, kept here from the first value on.
    property int hour: 6
    signal hourPicked(int hour)
    implicitWidth: 320
    implicitHeight: slider.height + 4 + labels.implicitHeight

    Component.onCompleted: root.show(root.initialValue)

    // Moves the thumb to an hour without emitting `hourPicked`.
    function show(hour: int) {
        root.hour = Math.max(6, Math.min(24, hour));
        slider.value = root.hour;
    }

    Slider {
        id: slider
        objectName: "dailyTimeSliderControl"
        width: root.width
        height: 48
        from: 6
        to: 24
        stepSize: 1
        snapMode: Slider.SnapAlways
        // The thumb's centre runs from 24 to width − 24: the overlay's radius at each end.
        leftPadding: 8
        rightPadding: 8
        onMoved: {
            const picked = Math.trunc(slider.value);
            if (picked === root.hour)
                return;
            AppHaptics.lightImpact();
            root.hour = picked;
            root.hourPicked(picked);
        }

        background: Rectangle {
            x: 24
            y: (slider.height - 8) / 2
            width: slider.width - 48
            height: 8
            radius: 4
            color: root.trackColor
        }
        handle: Rectangle {
            objectName: "dailyTimeSliderThumb"
            x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - 32)
            y: (slider.height - 32) / 2
            width: 32
            height: 32
            radius: 16
            color: "#F5C432"
        }
    }

    Item {
        x: 24
        y: slider.height + 4
        width: root.width - 48
        height: labels.implicitHeight
        Row {
            id: labels
            width: parent.width
            spacing: (parent.width - t6.implicitWidth - t12.implicitWidth - t18.implicitWidth - t24.implicitWidth) / 3
            Text { id: t6; text: "06:00"; font: Theme.texts.bodyMedium.font; color: root.labelColor }
            Text { id: t12; text: "12:00"; font: Theme.texts.bodyMedium.font; color: root.labelColor }
            Text { id: t18; text: "18:00"; font: Theme.texts.bodyMedium.font; color: root.labelColor }
            Text { id: t24; text: "24:00"; font: Theme.texts.bodyMedium.font; color: root.labelColor }
        }
    }
}
