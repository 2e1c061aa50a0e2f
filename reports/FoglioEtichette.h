#pragma once

#include "Sql.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPair>
#include <QString>
#include <QVector>

#include <functional>

class QN7Form;
class QPagedPaintDevice;
class QPainter;
class QRectF;

// A sheet of adhesive labels: the report's rows, in their order, fill the sheet's cells from the
// top left, row by row, on as many pages as they need. A row without code leaves its cell blank
// (a position already used on the sheet); any other gets its code, its description and, when it
// has one, its barcode (EAN-13 for 13 digits with a valid check digit, Code 128 otherwise).
class FoglioEtichette {
public:
    // The sheet, as the template's [etichette] section describes it (millimetres):
    //   pagina = A4 | A5 | A3 | Letter | <width> x <height>
    //   colonne = 3, righe = 8              labels across and down
    //   larghezza = 70, altezza = 37        one label
    //   margine sinistro = 0, margine superiore = 0.5
    //                                       from the sheet's edge to the first label
    //   codice = Column, descrizione = Column, barcode = Column
    //                                       the query's columns each label shows
    struct Formato {
        QPageSize pagina{QPageSize::A4};
        int colonne = 3;
        int righe = 8;
        double larghezza = 70;
        double altezza = 37;
        double margineSinistro = 0;
        double margineSuperiore = 0.5;
        QString colonnaCodice;
        QString colonnaDescrizione;
        QString colonnaBarcode;

        int perPagina() const { return colonne * righe; }
        // The settings of a section; "" in `errore` when they are sound, else what is wrong
        // (an unknown name, a value out of range, labels that do not fit on the page).
        static Formato leggi(const QVector<QPair<QString, QString>>& impostazioni, QString& errore);
    };

    struct Etichetta {
        QString codice; // "" = blank position
        QString descrizione;
        QString barcode;
    };

    enum class Simbologia { Nessuna, Ean13, Code128 };
    // How a barcode is drawn: none for an empty one, EAN-13 for 13 digits whose last is the check
    // digit of the first twelve, Code 128 for anything else.
    static Simbologia simbologia(const QString& barcode);
    static bool ean13Valido(const QString& codice);

    // Reads the labels with the report's statement through the form's connection; throws when
    // the statement lacks a column the sheet names.
    static FoglioEtichette leggi(QN7Form& form, const Formato& formato, const QString& sql,
                                 const Parametri& p);
    FoglioEtichette(const Formato& formato, QVector<Etichetta> etichette);

    const Formato& formato() const { return m_formato; }
    const QVector<Etichetta>& etichette() const { return m_etichette; }
    int pagine() const;
    // The sheet's own page without margins: the labels are placed from the sheet's edge.
    QPageLayout impaginazione() const;

    // Paints pages da to a (from 1; a = 0 means the last) and returns the number of pages.
    int disegna(QPagedPaintDevice& dispositivo, const std::function<void(int, int)>& avanzamento, int da,
                int a) const;

private:
    void disegnaEtichetta(QPainter& p, const QRectF& cella, const Etichetta& e, double mm) const;

    Formato m_formato;
    QVector<Etichetta> m_etichette;
};
