#pragma once

class QWidget;
class TSynEdit;

// File → Print: the printer dialog over parent, then the editor's text (or its selected
// lines) printed in colour, word-wrapped, one point smaller than on screen.
void PrintEditorText(QWidget* parent, TSynEdit& editor);
