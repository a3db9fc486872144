; DEMOFOE: patrols, leaves
; mines and wire behind,
; turns to face a tank it
; finds in a line and
; shoots down that line.
; opening shots down the
; rows: trees felled, a
; rock, a mine of its own
         TLFT 1
         FILO 7
         TRGT 1
         FORWD 1
         TLFT 1
         FILO 3
         TRGT 1
         MINE
         BACK 2
         FILO 3
; a look round, E times:
; the radar; a step out if
; the way is open, a shell
; down the road (not at a
; barrel next to it, not
; yet at the enemy) and
; back again; then a turn
LOOKS    MOV E,12 ;DOC
SCOUT    RADAR
         TOUCH F,USED
         JZ SCTURN
         FORWD 1
         TOUCH F,BARREL
         JZ SCBACK
         SEEK F,TANK
         JZ SCBACK
         FILO 4
SCBACK   BACK 1
SCTURN   RIGHT 1
         LOOP SCOUT,E
SCDONE   MOV E,0 ;DOC
; then the handlers
         IFRAD SWEPT
         IFSHT SHOT
; a line of wire first
         LEFT 1
         MOV A,3
WIRE     BLOCK
         FORWD 1
         LOOP WIRE,A
         RIGHT 1
START    CALL VIEW
         JZ INLINE
         CALL PATROL
SWEEP    RADAR
         JZ NEAR
         CALL PATROL
         JMP START
;
; the enemy C cells ahead
INLINE   CALL SHOOT
         JMP START
;
; radar: X right, Y ahead;
; a lobbed shell spreads:
; one row off will do
NEAR     CALL LOB
         JZ START
         CALL FACE
         JNZ ASIDE
         CALL SHOOT
         JMP START
ASIDE    CALL ALIGN
         JMP SWEEP
;
; off its lines: a mine,
; a step toward its row
ALIGN    CMP Y,0
         JC ALBACK
         TOUCH F,USED
         JZ ALTURN
         MINE
         FORWD 1
         RET
ALBACK   TOUCH B,USED
         JZ ALTURN
         MINE
         BACK 1
         RET
ALTURN   CALL PTURN
         RET
;
; a lobbed shell at a tank
; ahead, zero set if fired
LOB      ATOM D
         CMP D,0
         JZ LOBNONE
         ABS C,X
         CMP C,2
         JNC LOBNONE
         CMP Y,2
         JC LOBNONE
         FIRE Y
         CMP C,C
         RET
LOBNONE  MOV D,0
         CMP D,1
         RET
;
; down the road: a tank,
; or a branch that may
; hide one; C its distance
VIEW     SEEK F,TANK
         JZ VIEWSEEN
         SEEK F,BRANCH
         JNZ VIEWDONE
         MOV C,X
         LOOK F,C
         CMP X,11
         RET
VIEWSEEN MOV C,X
VIEWDONE RET
;
; X right, Y ahead: face a
; tank in a line C cells
; off, zero set; else not
FACE     CMP X,0
         JZ FAHEAD
         CMP Y,0
         JNZ FANONE
         ABS C,X
         CMP X,0
         JC FALEFT
         RIGHT 1
         JMP FAYES
FALEFT   LEFT 1
         JMP FAYES
FAHEAD   ABS C,Y
         CMP Y,0
         JNC FAYES
         RIGHT 2
FAYES    CMP C,C
         RET
FANONE   MOV C,0
         CMP C,1
         RET
;
; a lobbed shell while
; atoms last, then low;
; too close: a mine, away
SHOOT    CMP C,2
         JC CLOSE
         ATOM D
         CMP D,0
         JZ LOW
         FIRE C
         RET
LOW      CMP C,3
         JC CLOSE
         FILO C
         RET
CLOSE    MINE
         LEFT 1
         TOUCH F,USED
         JZ CLOSEEND
         FORWD 2
CLOSEEND RET
;
; C steps ahead, a mine
; on every third, wire
; where the road ends
PATROL   TOUCH F,USED
         JZ PTURN
         INC E
         CMP E,3
         JNZ PSTEP
         MOV E,0
         MINE
PSTEP    FORWD 1
         RET
PTURN    BLOCK
         INC B
         CMP B,2
         JC PRIGHT
         MOV B,0
         LEFT 1
         RET
PRIGHT   RIGHT 1
         RET
;
; swept by its radar: face
; it and shoot, or line up
SWEPT    CALL LOB
         JZ SWDONE
         CALL FACE
         JNZ SWALIGN
         CALL SHOOT
         IRET
SWALIGN  CALL ALIGN
SWDONE   IRET
;
; shot at: answer down a
; line, else off the line
SHOT     CALL FACE
         JNZ SHOTOFF
         CALL SHOOT
         IRET
SHOTOFF  TOUCH L,USED
         JZ SHOTR
         LEFT 1
         FORWD 1
         IRET
SHOTR    RIGHT 1
         TOUCH F,USED
         JZ SHOTEND
         FORWD 1
SHOTEND  IRET
