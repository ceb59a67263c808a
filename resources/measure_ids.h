/* Ids of the Ruler, Protractor and Encrypt dialogs, their pages and their
   controls. Only #define lines of numbers. */
#pragma once

#define IDD_RULER 26135
#define IDD_PROTRACTOR 26137
#define IDD_RULER_PAGE 26147
#define IDD_PROTRACTOR_PAGE 26500
#define IDD_ENCRYPT 26501
#define IDD_ENCRYPT_PAGE 26502

/* Ruler and Protractor */
#define IDC_MEAS_ABBREV 26252
#define IDC_MEAS_PRECISION 26253
#define IDC_MEAS_LENGTH 26254 /* gauge length; the protractor's arc radius */
#define IDC_MEAS_UNIT 26256
#define IDC_MEAS_UNIT_LABEL 26259
#define IDC_MEAS_ABBREV_LABEL 26260
#define IDC_MEAS_PRECISION_LABEL 26261
#define IDC_MEAS_LENGTH_LABEL 26262
#define IDC_MEAS_SHOW_LENGTH 26271 /* the protractor's Acute box */
#define IDC_MEAS_SHOW_GAUGE 26272
#define IDC_MEAS_TIC_LENGTH 26671
#define IDC_MEAS_TIC_LABEL 26672
#define IDC_MEAS_SHOW_TICS 26674
#define IDC_MEAS_CALIBRATE 28018

/* Encrypt */
#define IDC_ENC_KEY 26250
#define IDC_ENC_LEFT 26252
#define IDC_ENC_TOP 26253
#define IDC_ENC_RIGHT 26254
#define IDC_ENC_BOTTOM 26255
#define IDC_ENC_KEY_LABEL 26259
#define IDC_ENC_TYPE_GROUP 26260
#define IDC_ENC_LOCATION_GROUP 26261
#define IDC_ENC_LEFT_LABEL 26262
#define IDC_ENC_TOP_LABEL 26263
#define IDC_ENC_RIGHT_LABEL 26264
#define IDC_ENC_BOTTOM_LABEL 26265
#define IDC_ENC_ENCRYPTOR 26266
#define IDC_ENC_DECRYPTOR 26267
