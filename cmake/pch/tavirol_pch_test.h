// Precompiled for the test programs: the Qt Quick set plus GoogleTest and GoogleMock.
#pragma once

#include "tavirol_pch_quick.h"

#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
