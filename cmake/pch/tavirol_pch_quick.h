// Precompiled for the QML module, the host and the tests: the common headers plus Qt
// Gui, Qml and Quick.
#pragma once

#include "tavirol_pch.h"

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
