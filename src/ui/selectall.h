#pragma once

class QLineEdit;

// Selects the whole text of a box, so that typing replaces it.
void SelectAllText(QLineEdit *box);
// Selects the whole text each time the box gets the focus.
void selectAllOnFocus(QLineEdit *box);
