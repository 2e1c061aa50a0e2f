#pragma once

class QWidget;

// "Backup database" of the tools menu: asks for a folder (Backup/ under the program folder
// first) and writes there the backup <folder>/<database>.bak of the company database the
// program has open (objForm().NomeDB), replacing an earlier one. Errors are shown by the
// main window's trap ("principale", "ActiveBar24_ToolClick"). It opens no window: it returns
// nullptr, so the tools menu reaches it by name through the window registry.
QWidget* BackupDatabase(QWidget* proprietario = nullptr);
