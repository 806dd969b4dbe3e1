/*
 * Supplies the wording of the About box as one fixed string, with its line breaks and indents
 * written out in it.
 */
#include "About.h"

QString AboutText() {
    // The adjacent pieces join into one literal, so each needs its own closing blank or \n.
    return QStringLiteral(
        "PelRavolt for Corvex\n"
        "A LaTeX editor and XeLaTeX front end for the Corvane distribution.\n\n"
        "Written by the PelRavolt developers; free software under the GNU General Public "
        "License, version 3.\n"
        "Released: 0.1 on 15 December 2026.\n\n"
        "With thanks to the makers of the components it is built from:\n"
        "  Qt 6, the application framework and Unicode controls (GNU LGPL 3),\n"
        "  QScintilla, the editor component (GNU GPL 3),\n"
        "  Hunspell, the spell-checking library (MPL 1.1 / GPL 2 / LGPL 2.1),\n"
        "  the Tango icon set of the tool bar (public domain),\n"
        "  and TeX Live with XeLaTeX and latexmk, which do the typesetting.");
}
