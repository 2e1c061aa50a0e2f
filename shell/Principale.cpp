#include "Principale.h"

#include "Globali.h"

Principale::Principale(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("principale"));
    setWindowTitle(NomeProdotto.isEmpty() ? QStringLiteral("Corvella") : NomeProdotto);
    resize(1024, 700);
}

void Principale::EVENTITreeView() {}
