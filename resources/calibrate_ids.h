/* Ids of the Calibrate Ruler dialog and its controls. */
#pragma once

#define IDD_CALIBRATE_RULER 26507

#define IDC_CAL_HELP_GROUP 28001     /* group box "Help" */
#define IDC_CAL_HELP_TEXT 28002      /* the help text */
#define IDC_CAL_LENGTH_LABEL 28003   /* "&Ruler Length" */
#define IDC_CAL_UNIT_LABEL 28004     /* "&Measurement Units:" */
#define IDC_CAL_LENGTH 28005         /* edit: the real length */
#define IDC_CAL_UNIT 28006           /* combo box: the calibration unit */
#define IDC_CAL_ADVANCED 28007       /* group box "&Advanced Options" */
#define IDC_CAL_RATIO_LABEL 28008    /* "dpi Ratio (0.01 .. 100):" */
#define IDC_CAL_RATIO_X_LABEL 28009  /* "dpiX" */
#define IDC_CAL_RATIO_Y_LABEL 28010  /* "dpiY" */
#define IDC_CAL_DPI_LABEL 28011      /* "Current dpi:" */
#define IDC_CAL_DPI_X 28012          /* the ruler's current dpiX */
#define IDC_CAL_DPI_Y 28013          /* the ruler's current dpiY */
#define IDC_CAL_RATIO_X 28014        /* edit: dpiX side of the ratio */
#define IDC_CAL_RATIO_Y 28015        /* edit: dpiY side of the ratio */
#define IDC_CAL_APPLY_NEW 28016      /* check box: apply to rulers created later */
#define IDC_CAL_APPLY_EXISTING 28017 /* check box: apply to the existing rulers */
#define IDC_CAL_REPLACE 28019        /* radio: replace the existing calibration */
#define IDC_CAL_ADD 28020            /* radio: add to the existing calibration */
