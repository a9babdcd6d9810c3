/*
 * Adds or edits one employee of FData->TabEmp through two data-bound edits, for code and name.
 * FormShow reads Tag to choose the heading and which edit is open. Ok writes what was typed into
 * the record, posts it and accepts; a refused post is shown and the dialog stays open for
 * correction.
 */
#include "EmpAm.h"

#include "TitlesColour.h"
#include "WindowHeader.h"

#include "Data.h"
#include "EngineError.h"
#include "dberreur.h"
#include "ui_EmpAm.h"

TFEmpAM::TFEmpAM(QWidget* parent)
    : ReferenceDialog(parent, FData->TabEmp, HelpContext)
    , ui(new Ui::TFEmpAM)
{
    ui->setupUi(this);
    setUpDialog(ui->Panel1, ui->Image1, ui->Label1);
    // Employee codes are entered in capitals.
    ui->DBEdit1->setCharCase(qui::DBEdit::CharCase::Upper);
    for (qui::DBEdit* edit : { ui->DBEdit1, ui->DBEdit2 })
        edit->setDataSource(FData->SouEmp);
    ui->DBEdit1->setDataField(QStringLiteral("EMPCOD"));
    ui->DBEdit2->setDataField(QStringLiteral("EMPNOM"));
    connect(ui->BitBtn1, &QPushButton::clicked, this, &TFEmpAM::BitBtn1Click);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &TFEmpAM::BitBtn2Click);
}

TFEmpAM::~TFEmpAM()
{
    delete ui;
}

void TFEmpAM::FormShow()
{
    qui::WindowHeader::paint(ui->Label1, accentColour());
    // Tag 1 means a new employee; any other value is an edit.
    const bool adding = Tag == 1;
    ui->Label1->setText(
        adding ? QStringLiteral("Adding an employee") : QStringLiteral("Editing an employee"));
    ui->DBEdit1->setEnabled(adding); // an employee's number cannot be changed
    (adding ? ui->DBEdit1 : ui->DBEdit2)->setFocus();
}

void TFEmpAM::BitBtn1Click()
{
    ui->BitBtn1->setFocus();
    // What is being typed goes into the record, whether or not the focus could move.
    if (!ui->DBEdit1->updateRecord() || !ui->DBEdit2->updateRecord())
        return;
    try {
        // A refused post leaves the record in its edit state, so the user can correct and press Ok
        // again.
        FData->TabEmp->post();
        accept();
    } catch (const qdb::EngineError& e) {
        ShowDbError(e, failure("Unable to add an employee.", "Unable to edit this employee."), QString());
    }
}
