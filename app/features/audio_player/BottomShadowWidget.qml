import QtQuick
import Tavirol

// A 16-high strip over the bottom of a scrolling text: the surface colour fading in.
Rectangle {
    objectName: "bottomShadowWidget"
    implicitHeight: 16
    height: 16
    gradient: Gradient {
        GradientStop { position: 0.0; color: Theme.withOpacity(Theme.colors.surface, 0) }
        GradientStop { position: 0.2; color: Theme.withOpacity(Theme.colors.surface, 0.4) }
        GradientStop { position: 0.4; color: Theme.withOpacity(Theme.colors.surface, 0.8) }
        GradientStop { position: 0.6; color: Theme.withOpacity(Theme.colors.surface, 0.9) }
        GradientStop { position: 0.8; color: Theme.colors.surface }
        GradientStop { position: 1.0; color: Theme.colors.surface }
    }
}
