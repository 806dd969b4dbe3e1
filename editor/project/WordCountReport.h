#pragma once

class ProjectOutline;
class TabDocuments;
class TSynEdit;

// Edit → "Word count": the words of the file in editor, of its selection and of the
// whole project (the files the outline knows), as WordCount counts them; open files
// from their tabs, unsaved text included.
namespace WordCountReport {

void Show(const TSynEdit& editor, ProjectOutline& project, const TabDocuments& documents);

} // namespace WordCountReport
