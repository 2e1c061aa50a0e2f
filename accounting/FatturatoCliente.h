#pragma once

#include "FinestraStampa.h"
#include "FormuleAnalisi.h"

class CasellaData;
class CodeLookupField;
class QCheckBox;
class QLabel;
class QLineEdit;
class QN7Form;

// "Stampa fatturato per cliente" / "… per fornitore": the turnover of a range of document
// dates, for one party or all and, in the detailed report, for one merchandise category or
// all, printed through the viewer ("Anteprima") or listed per document in a spreadsheet
// ("Excel"). The mode is the public Tipo ("Fornitore", or anything else for customers), set
// by the main window before the window is shown.
class FatturatoCliente : public FinestraStampa {
    Q_OBJECT
    Q_PROPERTY(QString Tipo READ tipo WRITE impostaTipo)

public:
    explicit FatturatoCliente(QN7Form& form, QWidget* parent = nullptr);

    QString tipo() const { return m_tipo; }
    void impostaTipo(const QString& t);
    bool fornitore() const { return m_tipo == QLatin1String("Fornitore"); }

    QLabel* Label1 = nullptr; // index 0: "Cliente"/"Fornitore"
    QLineEdit* Text1 = nullptr;
    QLineEdit* TextIDAnag = nullptr;
    QCheckBox* Check1 = nullptr;
    QLineEdit* Text2 = nullptr;
    QCheckBox* Check2 = nullptr;
    QCheckBox* Check3 = nullptr;
    CasellaData* Cal1 = nullptr;
    CasellaData* Cal2 = nullptr;

    FormuleAnalisi::SelezioneFatturato selezione() const;

protected:
    void anteprima() override;
    void excel() override;

private:
    void Check3_Click();

    QN7Form& m_form;
    QString m_tipo;
    CodeLookupField* m_parte = nullptr;
    CodeLookupField* m_categoria = nullptr;
};
