#include "AnagraficaFornitori.h"

#include <QLineEdit>
#include <QVBoxLayout>

AnagraficaFornitori::AnagraficaFornitori(QN7Form& form, QWidget* parent)
    : FinestraAnagrafica(form, Anagrafiche::Ruolo::Fornitore, parent) {
    // The country is chosen from the list only.
    Text17->setReadOnly(true);
    layoutParametri->addStretch();
}

bool AnagraficaFornitori::CheckCAMPI() {
    QString motivi;
    if (Text1->text().isEmpty())
        motivi += QString::fromUtf8(m_dati.ragioneSocialeMancante) + QStringLiteral("\r\n");
    // The account's description is empty when the account is missing or not in the chart.
    if (Text19->text().isEmpty())
        motivi += QStringLiteral("Inserire il codice conto\r\n");
    motivi += motiviDuplicati();
    return verificaMotivi(motivi);
}
