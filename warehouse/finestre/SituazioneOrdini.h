#pragma once

#include "FinestraStampa.h"
#include "FormuleStampa.h"

class CasellaData;
class CodeLookupField;
class QCheckBox;
class QLabel;
class QLineEdit;
class QN7Form;
class QRadioButton;

// "Situazione Ordini da Cliente" / "a Fornitore": the rows of customer or supplier orders by
// party, document and delivery dates, item range, lot, variant, agent (customers only) and
// state, printed through the viewer; customer order rows also go to a spreadsheet ("Excel").
// The mode is the public Tipo ("a Fornitore" or anything else for customers), set by the
// main window before the window is shown; it is applied when the window is first shown.
class SituazioneOrdini : public FinestraStampa {
    Q_OBJECT
    Q_PROPERTY(QString Tipo READ tipo WRITE impostaTipo)

public:
    explicit SituazioneOrdini(QN7Form& form, QWidget* parent = nullptr);

    QString tipo() const { return m_tipo; }
    void impostaTipo(const QString& t);
    bool fornitore() const { return m_tipo == QLatin1String("a Fornitore"); }

    QLabel* Label1;
    QLineEdit* Text1;
    QLineEdit* TextIDAnag;
    CasellaData* Cal1;
    CasellaData* Cal2;
    CasellaData* Cal3;
    CasellaData* Cal4;
    QRadioButton* Option1;
    QRadioButton* Option3;
    QCheckBox* Check2;
    QLineEdit* Text2;
    QLineEdit* Text3;
    QLineEdit* Text5;
    QLineEdit* Text4;
    QLineEdit* Text6;
    QLineEdit* Text7;

    FormuleStampa::SelezioneOrdini selezione() const;

protected:
    void anteprima() override;
    void excel() override;

private:
    QN7Form& m_form;
    QString m_tipo;
    CodeLookupField* m_parte;
    CodeLookupField* m_agente;
};
