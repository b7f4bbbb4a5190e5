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
    AutoSize = True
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
  object PageControl1: TPageControl
    AlignWithMargins = True
    Left = 10
    Top = 49
    Width = 762
    Height = 516
    Margins.Left = 10
    Margins.Top = 16
    Margins.Right = 10
    Margins.Bottom = 10
    ActivePage = TabSheet1
    Align = alClient
    TabOrder = 1
    object TabSheet1: TTabSheet
      Caption = 'Labels/Buttons'
      object SpeedButton1: TSpeedButton
        Left = 32
        Top = 397
        Width = 104
        Height = 32
        Caption = 'VCL SpeedButton'
      end
      object ScrollBar1: TScrollBar
        Left = 476
        Top = 423
        Width = 201
        Height = 17
        PageSize = 0
        TabOrder = 0
      end
      object ProgressBar1: TProgressBar
        Left = 476
        Top = 70
        Width = 201
        Height = 17
        Position = 30
        TabOrder = 1
      end
      object HeaderControl1: THeaderControl
        Left = 288
        Top = 0
        Width = 304
        Height = 33
        Align = alNone
        Sections = <
          item
            ImageIndex = -1
            Text = 'VCL Header Section1'
            Width = 120
          end
          item
            ImageIndex = -1
            Text = 'Section 2'
            Width = 100
          end>
        TabOrder = 2
      end
    end
    object TabSheet2: TTabSheet
      Caption = 'Edits/Lists/Combos'
      ImageIndex = 1
      object ListBox1: TListBox
        Left = 16
        Top = 360
        Width = 99
        Height = 81
        ItemHeight = 13
        Items.Strings = (
          'VCL ListBox'
          'Item 2'
          'Item 3')
        TabOrder = 0
      end
      object ComboBox2: TComboBox
        Left = 320
        Top = 456
        Width = 177
        Height = 21
        TabOrder = 1
        Text = 'VCL ComboBox'
        Items.Strings = (
          'Item 1'
          'Item 2'
          'Item 3')
      end
    end
    object TabSheet3: TTabSheet
      Caption = 'HTML Controls'
      ImageIndex = 2
    end
    object TabSheet5: TTabSheet
      Caption = 'RTF Controls'
      ImageIndex = 4
    end
    object TabSheet6: TTabSheet
      Caption = 'Text Controls'
      ImageIndex = 5
    end
  end
  object Timer1: TTimer
    Interval = 300
    OnTimer = Timer1Timer
  end
end
