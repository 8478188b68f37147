#pragma once
// Everything a panel needs from the toolkit.
#include "Button3D.h"
#include "Faceplate.h"
#include "Knob3D.h"
#include "Layout.h"
#include "Meters3D.h"
#include "PanelEditor.h"
#include "Resource.h"
#include "Segment3D.h"
#include "Skin.h"
