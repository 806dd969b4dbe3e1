#pragma once

#include <QString>

// What Help → About says: the program, its licence and the components it is built from.
QString AboutText();
