// The GDI stand-in: DIB sections and BMP files, device contexts and printing,
// fonts and text. Include this, or the one part a file needs.
#pragma once
#include "platform/devmode.h"
#include "platform/gdi_bitmap.h"
#include "platform/gdi_bmp.h"
#include "platform/gdi_dc.h"
#include "platform/gdi_device.h"
#include "platform/gdi_text.h"
#include "platform/gdi_types.h"
