/* Ids of the property dialogs, their pages, the tabbed dialog and the
   password dialog. Only #define lines of numbers. */
#pragma once

#define IDD_LINE 26130
#define IDD_FILL 26131
#define IDD_ROP2 26133
#define IDD_PASSWORD 26134
#define IDD_NODES 26136
#define IDD_CHOOSE_COLOR 26140
#define IDD_TAB_DIALOG 26141
#define IDD_LINE_PAGE 26144
#define IDD_ROP2_PAGE 26145
#define IDD_NODES_PAGE 26146
#define IDD_FILL_PAGE 26148

#define IDC_PROP_APPLY 26100
#define IDC_PROP_EDIT 26250
#define IDC_PROP_COMBO1 26256
#define IDC_PROP_COMBO2 26257
#define IDC_PROP_COMBO3 26258
#define IDC_PROP_LABEL1 26259
#define IDC_PROP_LABEL2 26260
#define IDC_PROP_LABEL3 26261
#define IDC_PROP_LABEL4 26262
#define IDC_PROP_CHECK 26271
#define IDC_TAB_CONTROL 26273
