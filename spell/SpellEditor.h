#pragma once

#include <QString>

class QPainter;
class QRect;
class QsciScintilla;

// What a speller draws on an editor after the editor painted its text.
class SpellPainter {
public:
    virtual ~SpellPainter() = default;
    // area is the repainted part of the editor's viewport.
    virtual void PaintLines(QPainter& painter, const QRect& area) = 0;
};

// An editor a speller can be attached to.
class SpellEditor {
public:
    virtual ~SpellEditor() = default;
    virtual QsciScintilla* Scintilla() = 0;
    virtual void AddPainter(SpellPainter* painter) = 0;
    virtual void RemovePainter(SpellPainter* painter) = 0;
    // The text of a line without its line break.
    virtual QString LineText(int line) const = 0;
    // The highlighter's token kind at a byte position, or empty without highlighter.
    virtual QString TokenKindAt(int position) = 0;
};
