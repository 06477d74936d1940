// Table layer over pxlib (being built).
#include "paradox/px.h"
