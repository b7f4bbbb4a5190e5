object Form3: TForm3
  Left = 0
  Top = 0
  ActiveControl = ComboBox1
  Caption = 'Parvel VCL Styles'
  ClientHeight = 575
  ClientWidth = 782
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Segoe UI'
  Font.Style = []
  KeyPreview = True
  OldCreateOrder = False
  OnCreate = FormCreate
  OnKeyDown = FormKeyDown
  PixelsPerInch = 96
  object Panel3: TPanel
    Left = 0
    Top = 0
    Width = 782
    Height = 33
    Align = alTop
    BevelOuter = bvNone
    TabOrder = 0
    object ComboBox1: TComboBox
      AlignWithMargins = True
      Left = 639
      Top = 6
      Width = 137
      Height = 21
      Margins.Left = 6
      Margins.Top = 6
      Margins.Right = 6
      Margins.Bottom = 6
      Align = alRight
      Style = csDropDownList
      TabOrder = 0
      OnChange = ComboBox1Change
    end
    object Edit1: TEdit
      Left = 8
      Top = 6
      Width = 121
      Height = 21
      TabOrder = 1
    end
    object CheckBox2: TCheckBox
      Left = 161
      Top = 8
      Width = 82
      Height = 17
      Caption = 'seFont'
      Checked = True
      State = cbChecked
      Visible = False
      OnClick = CheckBox2Click
    end
    object CheckBox3: TCheckBox
      Left = 249
      Top = 8
      Width = 74
      Height = 17
      Caption = 'seClient'
      Checked = True
      State = cbChecked
      Visible = False
      OnClick = CheckBox3Click
    end
    object CheckBox4: TCheckBox
      Left = 329
      Top = 8
      Width = 73
      Height = 17
      Caption = 'seBorder'
      Checked = True
      State = cbChecked
      Visible = False
      OnClick = CheckBox4Click
    end
  end
  object Timer1: TTimer
    Interval = 300
    OnTimer = Timer1Timer
  end
end
