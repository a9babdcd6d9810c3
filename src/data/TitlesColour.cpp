/*
 * Holds the accent colour as one 0x00BBGGRR value and converts it to and from QColor.
 * setTitlesColour drops the top byte, so 0x12345678 is stored as 0x345678.
 */
#include "TitlesColour.h"

namespace {
quint32 titlesColour = 0xFFFF;
}

quint32 TitlesColour() { return titlesColour; }

void setTitlesColour(quint32 bgr) { titlesColour = bgr & 0xFFFFFF; }

QColor colourFromBgr(quint32 bgr) { return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)); }

quint32 bgrFromColour(const QColor& c) { return quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16); }

QColor accentColour() { return colourFromBgr(titlesColour); }
