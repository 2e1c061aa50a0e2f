/*
 * Builds the VAT summary window and computes its figures. The constructor lays out the year and
 * period boxes, three read-only amount boxes and the register choice, then runs Form_Load.
 * Form_Load fills the years and, according to SCAD_ParametriIVA, either months or quarters, and
 * then calls Combo1_Click once. Combo1_Click turns the two boxes into m_periodo, sums the sales
 * and purchase tax of that period and colours the difference. anteprima prints the chosen register
 * for the last computed m_periodo.
 */
#include "RiepilogoIva.h"

#include "FlexGrid.h"
#include "QN7Form.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QString FormatoImporto = QStringLiteral("€ 0#.00");

// A VAT sum of one side over a period; no document gives 0.
double somma(QN7Form& form, const char* sql, const RiepilogoIva::Periodo& p) {
    // The names Dal and Al bind the :Dal and :Al placeholders of both queries in Combo1_Click, and
    // both ends of the period are inclusive.
    return form.GetValore(QString::fromLatin1(sql), QStringLiteral("MyTot"),
                          {{QStringLiteral("Dal"), p.dal}, {QStringLiteral("Al"), p.al}})
        .toDouble();
}

} // namespace

RiepilogoIva::RiepilogoIva(QN7Form& form, QWidget* parent)
    : FinestraStampa(QStringLiteral("RiepilogoIva"), QStringLiteral("Riepilogo IVA"), false, parent), m_form(form) {
    Combo2 = new QComboBox(this);
    Combo2->setObjectName(QStringLiteral("Combo2"));
    riga(QStringLiteral("Anno"), Combo2);
    // The filter is what lets eventFilter see the year box losing focus. Combo2 has no other
    // connection, so that is the only moment a new year is applied.
    Combo2->installEventFilter(this);
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Label1 = riga(QStringLiteral("Periodo (IVA mensile/trimestrale)"), Combo1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setProperty("Index", 0);
    // Each amount box is read-only and right-aligned. The label text is decoded as UTF-8, so
    // labels with accented letters display correctly.
    const auto importo = [this](const char* nome, const char* etichetta) {
        auto* t = new QLineEdit(this);
        t->setObjectName(QString::fromLatin1(nome));
        t->setReadOnly(true);
        t->setAlignment(Qt::AlignRight);
        riga(QString::fromUtf8(etichetta), t);
        return t;
    };
    Text1 = importo("Text1", "IVA Credito");
    Text2 = importo("Text2", "IVA Debito");
    Text3 = importo("Text3", "IVA periodo");

    auto* frame = new QGroupBox(QStringLiteral("Stampa dettaglio IVA"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* opzioni = new QVBoxLayout(frame);
    Option1 = new QRadioButton(QStringLiteral("IVA acquisti"), frame);
    Option1->setObjectName(QStringLiteral("Option1"));
    Option2 = new QRadioButton(QStringLiteral("IVA vendite"), frame);
    Option2->setObjectName(QStringLiteral("Option2"));
    opzioni->addWidget(Option1);
    opzioni->addWidget(Option2);
    riga(QString(), frame);

    // activated is emitted only when the user picks an item, so the setCurrentIndex calls in
    // Form_Load do not trigger it; Form_Load calls Combo1_Click itself instead.
    connect(Combo1, &QComboBox::activated, this,
            [this] { trappola(QStringLiteral("Combo1_Click"), [this] { Combo1_Click(); }); });
    // Runs last in the constructor because Form_Load fills and reads the widgets created above.
    trappola(QStringLiteral("Form_Load"), [this] { Form_Load(); });
}

// Two examples: anno 2024, quarterly, indice 2 starts at month 7, so the period runs from 1 July
// to 30 September (1 October minus one day). Monthly indice 1 runs from 1 February to the end of
// February, leap years included.
RiepilogoIva::Periodo RiepilogoIva::periodo(int anno, bool trimestrale, int indice) {
    const int mesi = trimestrale ? 3 : 1;
    const QDate dal(anno, indice * mesi + 1, 1);
    return {dal, dal.addMonths(mesi).addDays(-1)};
}

// Both the selection formula and the caption text use the same two period ends, so the printout
// and its heading describe the same days.
SelezioneStampa::Stampa RiepilogoIva::registro(bool acquisti, const Periodo& p) {
    const QString campo = acquisti ? QStringLiteral("{ACQ_Head.DataDocumento}") : QStringLiteral("{VEN_Head.DataDocumento}");
    return {acquisti ? QStringLiteral("\\Rpt\\Contabilita\\RegAcquisti.rpt")
                     : QStringLiteral("\\Rpt\\Contabilita\\RegVendite.rpt"),
            acquisti ? QStringLiteral("Registro IVA acquisti") : QStringLiteral("Registro IVA vendite"),
            campo + QStringLiteral(" >= ") + SelezioneStampa::data(p.dal) + QStringLiteral(" AND ") + campo +
                QStringLiteral(" <= ") + SelezioneStampa::data(p.al),
            QStringLiteral("Data registrazione dal ") + SelezioneStampa::dataTesto(p.dal) + QStringLiteral(" al ") +
                SelezioneStampa::dataTesto(p.al)};
}

void RiepilogoIva::Form_Load() {
    const int anno = SelezioneStampa::oggi().year();
    // The list holds the current year and the four before it, newest first, so index 0 is this
    // year.
    for (int i = 0; i <= 4; ++i)
        Combo2->addItem(QString::number(anno - i));
    Combo2->setCurrentIndex(0);
    // No parameters row, or no value in it, means monthly VAT.
    const bool trimestrale =
        m_form.GetValore(QStringLiteral("SELECT IVATrimestrale FROM SCAD_ParametriIVA"), QStringLiteral("IVATrimestrale"))
            .toInt() != 0;
    // The period box gets 4 items for quarters and 12 for months. Combo1_Click relies on that
    // count to know which kind of period it is.
    if (trimestrale) {
        Label1->setText(QStringLiteral("Periodo (IVA TRIMESTRALE)"));
        Combo1->addItems({QStringLiteral("Gennaio-Marzo"), QStringLiteral("Aprile-Giugno"),
                          QStringLiteral("Luglio-Settembre"), QStringLiteral("Ottobre-Dicembre")});
    } else {
        Label1->setText(QStringLiteral("Periodo (IVA MENSILE)"));
        Combo1->addItems({QStringLiteral("Gennaio"), QStringLiteral("Febbraio"), QStringLiteral("Marzo"),
                          QStringLiteral("Aprile"), QStringLiteral("Maggio"), QStringLiteral("Giugno"),
                          QStringLiteral("Luglio"), QStringLiteral("Agosto"), QStringLiteral("Settembre"),
                          QStringLiteral("Ottobre"), QStringLiteral("Novembre"), QStringLiteral("Dicembre")});
    }
    Option1->setChecked(true);
    Combo1->setCurrentIndex(0);
    Combo1_Click();
}

void RiepilogoIva::Combo1_Click() {
    // count() == 4 recovers the quarterly setting. max(0, …) turns an index of -1 (no selection)
    // into the first period. The year is read from Combo2's text.
    m_periodo = periodo(Combo2->currentText().toInt(), Combo1->count() == 4, std::max(0, Combo1->currentIndex()));
    // The debit is the tax of sales documents of types 4, 5 and 22. The credit below is the tax of
    // purchase types 13 and 25.
    const double debito = somma(m_form,
                                "SELECT SUM(TotImposta) AS MyTot FROM VEN_Head WHERE DataDocumento >= :Dal AND "
                                "DataDocumento <= :Al AND TipoDocumento IN (4, 5, 22)",
                                m_periodo);
    const double credito = somma(m_form,
                                 "SELECT SUM(TotImposta) AS MyTot FROM ACQ_Head WHERE DataDocumento >= :Dal AND "
                                 "DataDocumento <= :Al AND TipoDocumento IN (13, 25)",
                                 m_periodo);
    Text1->setText(FlexGrid::formattaNumero(credito, FormatoImporto));
    Text2->setText(FlexGrid::formattaNumero(debito, FormatoImporto));
    // Compared to the cent, so a sum that differs only by rounding reads as equal.
    const bool aCredito = std::llround(credito * 100) >= std::llround(debito * 100);
    QPalette p = Text3->palette();
    const QColor colore = aCredito ? QColor(0, 192, 0) : QColor(255, 0, 0);
    // The colour is set in all three palette groups, so it holds whether the window is active,
    // inactive or the box is disabled.
    for (auto gruppo : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(gruppo, QPalette::Text, colore);
    Text3->setPalette(p);
    // The difference is credit minus debit. For example, a credit of 1200.00 and a debit of
    // 1500.00 show -300.00 in red.
    Text3->setText(FlexGrid::formattaNumero(credito - debito, FormatoImporto));
}

bool RiepilogoIva::eventFilter(QObject* o, QEvent* e) {
    // A new year takes effect when the year box loses the focus.
    if (o == Combo2 && e->type() == QEvent::FocusOut)
        trappola(QStringLiteral("Combo1_Click"), [this] { Combo1_Click(); });
    // Every event is still passed to the base class, so the focus-out keeps its normal handling.
    return FinestraStampa::eventFilter(o, e);
}

void RiepilogoIva::anteprima() {
    // Prints the period last computed by Combo1_Click rather than reading the boxes again.
    stampa(registro(Option1->isChecked(), m_periodo));
}
